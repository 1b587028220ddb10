// What the page does for the show: the functions of page_bridge.js, which hands each call on
// to the page's own script.
#pragma once

extern "C" {
// Shows the canvas in place of the text screen; 0 when the page has no 2D canvas to draw on.
int crescent_page_open_graphics();
// Shows the text screen in place of the canvas.
void crescent_page_close_graphics();
// Shows `utf8` (25 rows joined by LF) as the text screen's content.
void crescent_page_show_text(const char* utf8);
// The tone engine's speaker change (see platform::SpeakerChange), for the page's audio thread.
void crescent_page_speaker_change(double period, int divisor, int periods);
// The show was paused (1) or resumed (0), by the page's control or by a key.
void crescent_page_paused(int paused);
// The show's time stands still (1: paused, or the page hidden) or goes on (0): meanwhile the
// page's audio thread begins nothing the show handed it before.
void crescent_page_sound_held(int held);
// The program has ended with `status`: the sound stops and the page says so.
void crescent_page_ended(int status);
// A line of the show's record (shared::ShowRecord), for the test that asked the page for it.
void crescent_page_record(const char* line);
}
