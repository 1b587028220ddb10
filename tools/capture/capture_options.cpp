/*
 * Turns the capture tool's argument list into CaptureOptions and builds its help and version
 * texts. The parser walks the list once from left to right and hands scene and key values to small
 * helpers that decode them. Rules that need the whole list, such as a required option or a scene
 * beyond the last repetition, wait until the walk is over. Every rejection is thrown as an
 * ArgumentError, so a caller gets either finished options or an exception, never a half-checked
 * result. The lists of scenes and video formats in the texts are built from the program's tables.
 */
#include "capture/capture_options.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <utility>

#include "capture/capture_error.h"
#include "capture/video_format.h"

namespace crescent::capture {

namespace {

// A plain decimal number: digits only, no sign, no spaces, within `largest`.
std::optional<std::uint64_t> wholeNumber(std::string_view text, std::uint64_t largest) {
    // An empty text, a sign or a space is turned away here, before any conversion.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A conversion that stops early means trailing characters: "12x" ends at the x and is refused.
    // A number too big for 64 bits sets the error, so `value` is compared with `largest` only once
    // it holds the real number.
    if (error != std::errc{} || end != text.data() + text.size() || value > largest) {
        return std::nullopt;
    }
    return value;
}

// Being noreturn, it lets callers use an optional right after the check that failed on its
// absence, with no else branch.
[[noreturn]] void fail(std::string_view argument, std::string_view problem) {
    throw ArgumentError(std::string(argument) + ": " + std::string(problem));
}

// CODE is a character code 1..255, or 0:SC for an extended entry with scan code SC.
std::optional<platform::KeyEntry> keyEntry(std::string_view code) {
    // "0:59" becomes character 0 with scan code 59, and "0:0" is accepted too. A bare "0" lacks
    // the colon and goes on to the character branch.
    if (code.starts_with("0:")) {
        const auto scanCode = wholeNumber(code.substr(2), 255);
        if (!scanCode) return std::nullopt;
        return platform::KeyEntry{0, static_cast<std::uint8_t>(*scanCode)};
    }
    const auto character = wholeNumber(code, 255);
    // Character 0 is what marks an extended entry, so it cannot be given as a plain code.
    if (!character || *character == 0) return std::nullopt;
    return platform::KeyEntry{static_cast<std::uint8_t>(*character), 0};
}

// A cursor over the arguments. It holds views only, so the caller's strings must outlive it and
// whatever views it returns.
class ArgumentReader {
public:
    explicit ArgumentReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    bool done() const { return next_ == arguments_.size(); }
    // Does not check the range: call it only after done() has returned false.
    std::string_view take() { return arguments_[next_++]; }

    // The value after `option`; a missing one, or another option in its place, is an error.
    std::string_view value(std::string_view option, std::string_view name) {
        // done() has to be tested first, as it keeps the index in range. With "--out --video
        // x.y4m" the error is a missing DIR, not a directory called "--video". An empty string
        // counts as a value here and is left to the caller to judge.
        if (done() || arguments_[next_].starts_with("--")) {
            fail(option, "missing " + std::string(name));
        }
        return take();
    }

private:
    std::span<const std::string_view> arguments_;
    std::size_t next_ = 0;
};

// "bars, backdrop, ... or chirps".
std::string sceneList() {
    std::string list;
    for (const CheckpointRow& row : checkpointRows) {
        // The row of lastCheckpoint must stand last in the table for " or " to fall in the right
        // place.
        if (!list.empty()) list += row.checkpoint == lastCheckpoint ? " or " : ", ";
        list += row.name;
    }
    return list;
}

// "                       opening      bars, backdrop": each scene of the show, by the
// checkpoints in it.
std::string sceneLines() {
    std::string lines;
    for (const Scene& scene : scenes) {
        std::string line = "                       ";
        line += scene.name;
        // Pads to a fixed column so that the checkpoint lists line up; resize would also cut a
        // longer name.
        line.resize(40, ' ');
        const auto first = static_cast<std::size_t>(scene.firstCheckpoint);
        // Both ends belong to the scene. Checkpoint values serve as indices, so checkpointRows
        // must be in the enumeration's order.
        for (auto at = first; at <= static_cast<std::size_t>(scene.lastCheckpoint); ++at) {
            if (at > first) line += ", ";
            line += checkpointRows[at].name;
        }
        lines += line + "\n";
    }
    return lines;
}

// SCENE is a checkpoint's name, or R:NAME for repetition R of it.
SceneMark sceneMark(std::string_view option, std::string_view text) {
    const std::string argument = std::string(option) + " " + std::string(text);
    SceneMark mark;
    std::string_view name = text;
    // "2:bars" gives repetition 2 and the name "bars"; without a colon the mark keeps its default
    // repetition. Only the general maximum is checked here, because --repetitions may still follow
    // in the list.
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        const auto repetition = wholeNumber(text.substr(0, colon), maxRepetitions);
        if (!repetition || *repetition == 0) {
            fail(argument,
                 "the repetition before ':' must be 1 to " + std::to_string(maxRepetitions));
        }
        mark.repetition = static_cast<int>(*repetition);
        name = text.substr(colon + 1);
    }
    const std::optional<Checkpoint> checkpoint = checkpointNamed(name);
    if (!checkpoint) {
        fail(argument, "SCENE must be " + sceneList() + ", or R:SCENE for repetition R");
    }
    mark.checkpoint = *checkpoint;
    return mark;
}

void addKey(CaptureOptions& options, std::string_view assignment) {
    const std::string argument = "--key " + std::string(assignment);
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) fail(argument, "expected POLL=CODE");
    // The limit is the largest signed 64-bit value, so the cast to the map's key below cannot
    // overflow.
    const auto poll =
        wholeNumber(assignment.substr(0, equals), std::numeric_limits<std::int64_t>::max());
    if (!poll || *poll == 0) fail(argument, "POLL must be a key poll number from 1 on");
    const auto entry = keyEntry(assignment.substr(equals + 1));
    if (!entry) fail(argument, "CODE must be a character code 1 to 255, or 0:SC with SC 0 to 255");
    // emplace leaves an existing entry alone and reports it, so a second key for a poll is an
    // error, not a replacement. "7=27" and "007=65" collide, as the number is compared and not its
    // spelling.
    if (!options.keys.emplace(static_cast<std::int64_t>(*poll), *entry).second) {
        fail(argument, "poll " + std::to_string(*poll) + " already has a key");
    }
}

}  // namespace

CaptureOptions parseArguments(std::span<const std::string_view> arguments) {
    CaptureOptions options;
    // These two need flags to detect repeats; for --from, --until and --video the field itself
    // shows whether it was set.
    bool outGiven = false;
    bool repetitionsGiven = false;
    ArgumentReader reader(arguments);
    while (!reader.done()) {
        const std::string_view option = reader.take();
        // Returns at once: later arguments go unread and --out is not required, though a bad
        // argument earlier in the list has already thrown.
        if (option == "--help" || option == "--version") {
            options.request = option == "--help" ? CaptureRequest::help : CaptureRequest::version;
            return options;
        }
        if (option == "--out") {
            if (outGiven) fail(option, "given more than once");
            const std::string_view dir = reader.value(option, "DIR");
            if (dir.empty()) fail(option, "DIR is empty");
            options.outDir = std::filesystem::path(dir);
            outGiven = true;
        } else if (option == "--repetitions") {
            if (repetitionsGiven) fail(option, "given more than once");
            const std::string_view count = reader.value(option, "N");
            const auto repetitions = wholeNumber(count, maxRepetitions);
            if (!repetitions || *repetitions == 0) {
                fail("--repetitions " + std::string(count),
                     "N must be a whole number from 1 to " + std::to_string(maxRepetitions));
            }
            options.repetitions = static_cast<int>(*repetitions);
            repetitionsGiven = true;
        } else if (option == "--key") {
            addKey(options, reader.value(option, "POLL=CODE"));
        } else if (option == "--from" || option == "--until") {
            // A reference, so that the assignment below writes into the chosen field of `options`.
            std::optional<SceneMark>& mark = option == "--from" ? options.from : options.until;
            if (mark) fail(option, "given more than once");
            mark = sceneMark(option, reader.value(option, "SCENE"));
        } else if (option == "--video") {
            if (options.video) fail(option, "given more than once");
            const std::string_view file = reader.value(option, "FILE");
            if (!videoFormatFor(file)) {
                fail("--video " + std::string(file),
                     "FILE must end in " + videoExtensionList() + ", which choose its format");
            }
            // Without FFmpeg only the format the capture writes itself is left.
            if (!CRESCENT_CAPTURE_ENCODERS && factsOf(*videoFormatFor(file)).muxer != nullptr) {
                fail("--video " + std::string(file),
                     "this crescent-capture was built without FFmpeg and writes only .y4m");
            }
            options.video = std::filesystem::path(file);
        } else {
            // A stray word that is no option's value ends up here as well.
            fail(option, "unknown argument");
        }
    }
    if (!outGiven) fail("--out", "required");
    // Checked after the loop so that the order of options does not matter: "--from 3:bars
    // --repetitions 3" passes, while "--until 3:bars" with two repetitions fails.
    for (const auto& [option, mark] :
         {std::pair{"--from", options.from}, {"--until", options.until}}) {
        if (mark && mark->repetition > options.repetitions) {
            fail(std::string(option) + " " + std::to_string(mark->repetition) + ":" +
                     std::string(checkpointName(mark->checkpoint)),
                 "the run has " + std::to_string(options.repetitions) + " repetition" +
                     (options.repetitions == 1 ? "" : "s"));
        }
    }
    // Only an earlier end is refused; naming the same scene in both options selects that scene
    // alone.
    if (options.from && options.until && *options.until < *options.from) {
        fail("--until", "the scene comes before --from's");
    }
    return options;
}

// The text is built on the first call and kept in a static, so the returned view stays valid.
std::string_view usage() {
    static const std::string text = [] {
        std::string lines =
            "usage: crescent-capture --out DIR [--repetitions N] [--key POLL=CODE]... "
            "[--video FILE]\n"
            "                        [--from SCENE] [--until SCENE]\n"
            "       crescent-capture --help | --version\n"
            "  --out DIR          write the checkpoints, checkpoints.tsv, tones.tsv and "
            "sound.wav into DIR\n"
            "  --repetitions N    run N repetitions of the show, 1 to 100 (default 1)\n"
            "  --key POLL=CODE    just before key poll POLL that key alone is waiting: a "
            "character code\n"
            "                     1 to 255 (27 is Escape, which ends the capture), or 0:SC "
            "for an\n"
            "                     extended key of scan code SC\n"
            "  --video FILE       also write the run as seen and heard, 70 frames per second; "
            "FILE's\n"
            "                     extension chooses the format:\n";
        for (const VideoFormatFacts& facts : videoFormats()) {
            std::string line = "                       ";
            line += facts.extension;
            line.resize(29, ' ');
            line += facts.contents;
            line += ", " + std::to_string(facts.width) + "x" + std::to_string(facts.height);
            // The pixel shape is mentioned only when pixels are not square.
            if (facts.pixelAspectWidth != facts.pixelAspectHeight) {
                line += ", pixels " + std::to_string(facts.pixelAspectWidth) + ":" +
                        std::to_string(facts.pixelAspectHeight);
            }
            lines += line + "\n";
        }
        return lines +
               "  --from SCENE       the video and sound.wav start where SCENE starts, "
               "timed as in the\n"
               "                     whole run; SCENE is a checkpoint's name, or R:SCENE for "
               "repetition R;\n"
               "                     the scenes and their checkpoints are:\n" +
               sceneLines() +
               "  --until SCENE      the run, the video and sound.wav end where SCENE ends\n"
               "  --help             print this and end; --version prints the version\n"
               "Exit status: 0 written, 1 the run failed or an output could not be written "
               "(nothing is\n"
               "left under the names asked for), 2 bad arguments or places (nothing is "
               "written).\n"
               "SIGINT, SIGTERM or SIGHUP removes what the run wrote, then ends the tool by "
               "that signal.\n";
    }();
    return text;
}

// The literals join at compile time, so CRESCENT_VERSION must be a string literal, and the view
// never dangles.
std::string_view versionText() {
    return "crescent-capture " CRESCENT_VERSION "\n";
}

}  // namespace crescent::capture
