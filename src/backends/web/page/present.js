// The page's picture, drawn off the page's thread: the show's 320x200 frames, scaled by whole
// numbers with nearest-neighbour onto the picture's canvas (the least multiples that cover the
// screen's size, set by the page), so that every pixel is repeated as often as the next; the
// browser's smooth scaling then takes the canvas the last step, less than one repeat, to the
// screen. Messages from the page: { canvas } once, then { width, height }, { pixels, painted }
// (a frame's RGBA bytes; with `painted`, the page asks to be told, with that number, once the
// frame is on the screen) and { clear } as they come.
'use strict';

let picture = null;
const frame = new OffscreenCanvas(320, 200);
const frameContext = frame.getContext('2d', { alpha: false });
const image = frameContext.createImageData(320, 200);

const draw = () => {
    if (picture === null) return;
    picture.imageSmoothingEnabled = false;
    picture.drawImage(frame, 0, 0, picture.canvas.width, picture.canvas.height);
};

onmessage = ({ data }) => {
    if (data.canvas) {
        picture = data.canvas.getContext('2d', { alpha: false });
    } else if (picture === null) {
        return;
    } else if (data.width) {
        picture.canvas.width = data.width;
        picture.canvas.height = data.height;
    } else if (data.pixels) {
        image.data.set(new Uint8ClampedArray(data.pixels));
        frameContext.putImageData(image, 0, 0);
        // The frame drawn now goes to the screen before the next animation frame begins.
        if (data.painted !== undefined) {
            requestAnimationFrame(() => postMessage({ painted: data.painted }));
        }
    } else if (data.clear) {
        frameContext.fillRect(0, 0, 320, 200);
    }
    draw();
};
