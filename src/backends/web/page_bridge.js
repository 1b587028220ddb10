// The functions the show calls on the page (declared in page_bridge.h). Each hands its call on
// to the page object the page's script gave the module as `page`.
mergeInto(LibraryManager.library, {
    crescent_page_open_graphics: function () {
        return Module.page.openGraphics() ? 1 : 0;
    },
    crescent_page_close_graphics: function () {
        Module.page.closeGraphics();
    },
    crescent_page_show_text: function (utf8) {
        Module.page.showText(UTF8ToString(utf8));
    },
    crescent_page_speaker_change: function (period, divisor, periods) {
        Module.page.speakerChange(period, divisor, periods);
    },
    crescent_page_paused: function (paused) {
        Module.page.paused(paused !== 0);
    },
    crescent_page_sound_held: function (held) {
        Module.page.soundHeld(held !== 0);
    },
    crescent_page_ended: function (status) {
        Module.page.ended(status);
    },
    crescent_page_record: function (line) {
        Module.page.record(UTF8ToString(line));
    },
});
