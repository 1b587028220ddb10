// crescent-capture: its arguments, the files it writes, and runs of the show written through it.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_error.h"
#include "capture/capture_options.h"
#include "capture/capture_run.h"
#include "capture/output_places.h"
#include "capture/picture_files.h"
#include "capture/sound_file.h"
#include "capture/studio_colour.h"
#include "capture/video_recorder.h"
#include "capture/y4m_file.h"
#include "capture_testing.h"
#include "platform/colour_widening.h"
#include "platform/time_units.h"
#include "show/scene_table.h"

namespace crescent::capture {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using platform::KeyEntry;
using platform::PaletteColours;
using platform::PixelBytes;
using Table = std::vector<std::vector<std::string>>;

// Engine periods of the chirps' tones and rests, and their timer divisors.
constexpr int tickPeriods = 10;
constexpr int buzzPeriods = 3;
// The rests are whole multiples of 33 periods, the same unit the random rests are checked in: 99
// is 3 x 33 and 198 is 6 x 33.
constexpr int shortRestPeriods = 99;
constexpr int longRestPeriods = 198;
constexpr int tickDivisor = 298;
constexpr int buzzDivisor = 29829;
// Rests are told from sounding tones by this divisor alone, so it has to differ from the tick's
// and the buzz's.
constexpr int restDivisor = 18;

// Splits on line ends and tabs with no quoting or escapes. An empty line becomes an empty row, and
// a trailing tab adds no empty field: "a\t" gives the one field "a", while "a\t\tb" gives three.
Table readTsv(const fs::path& path) {
    Table table;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
        table.push_back(fields);
    }
    return table;
}

// Plain char may be signed, and a byte of 200 would then compare as -56 against a std::uint8_t.
// Viewing the string as unsigned bytes avoids that. The pointer holds as long as the string lives
// unchanged.
const std::uint8_t* bytesOf(const std::string& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// Leaves out row 0, the header. A row too short for the index makes at() throw, which fails the
// test instead of quietly shortening the column.
std::vector<std::string> column(const Table& table, std::size_t index) {
    std::vector<std::string> values;
    for (std::size_t row = 1; row < table.size(); ++row) values.push_back(table[row].at(index));
    return values;
}

// A colourType of -1 marks a picture that could not be opened or that libpng gave up on. The
// callers' check for a palette picture then fails without a separate error flag.
struct DecodedPng {
    int colourType = -1;
    int bitDepth = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> indices;  // row by row
};

// Reads a PNG through libpng's own decoder, without any conversion.
DecodedPng readPng(const fs::path& path) {
    DecodedPng result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Both vectors get their size before setjmp, so the jump back from a libpng error passes over
    // no vector's construction or destruction.
    std::vector<png_bytep> rows(platform::screenHeight);
    result.indices.resize(platform::pixelCount);
    // With no error handler given, libpng reports an error by jumping back here with a nonzero
    // value. That leads into the else branch and on to the clean-up that both outcomes share.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        result.colourType = png_get_color_type(png, info);
        result.bitDepth = png_get_bit_depth(png, info);
        png_colorp entries = nullptr;
        int count = 0;
        // The entries belong to libpng and go away with the info struct below, so they are copied.
        // A PNG without a palette leaves the vector empty, which the size check in
        // expectPngMatchesRaw catches.
        if (png_get_PLTE(png, info, &entries, &count) != 0) {
            result.palette.assign(entries, entries + count);
        }
        // A picture of another size or depth is not read, and indices keeps the zeros that resize
        // gave it.
        if (png_get_image_width(png, info) == platform::screenWidth &&
            png_get_image_height(png, info) == platform::screenHeight && result.bitDepth == 8) {
            for (int y = 0; y < platform::screenHeight; ++y) {
                // Row y starts at y x screenWidth, so the decoded rows lie end to end in the same
                // order as the pixels of a raw picture and the two can be compared in one pass.
                rows[static_cast<std::size_t>(y)] =
                    result.indices.data() + y * platform::screenWidth;
            }
            png_read_image(png, rows.data());
        }
    } else {
        // The error may come after the header was read, with a good colour type already stored.
        // Resetting it keeps a half-read picture from passing as a palette one.
        result.colourType = -1;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

// The PNG shows exactly the raw picture's pixels through its palette, widened.
void expectPngMatchesRaw(const fs::path& png, const fs::path& raw) {
    // An ASSERT in this helper leaves the helper but not the calling test, so a caller that loops
    // over many pictures still checks the others.
    const std::string bytes = readFile(raw);
    // The size has to be right before the loop below, which reads up to the last palette byte at
    // pixelCount + 767.
    ASSERT_EQ(bytes.size(), rawPictureSize) << raw;
    const DecodedPng decoded = readPng(png);
    EXPECT_EQ(decoded.colourType, PNG_COLOR_TYPE_PALETTE) << png;
    EXPECT_EQ(decoded.bitDepth, 8) << png;
    ASSERT_EQ(decoded.palette.size(), 256u) << png;
    for (std::size_t i = 0; i < 256; ++i) {
        // Component c (0 red, 1 green, 2 blue) of entry i in the raw file, where the palette
        // follows the pixels as three six-bit values per entry. For entry 191, red is at 64000 +
        // 573 = 64573, and a stored 63 must appear in the PNG as 255.
        const auto component = [&](std::size_t c) {
            return platform::widenComponent(
                static_cast<std::uint8_t>(bytes[platform::pixelCount + 3 * i + c]));
        };
        ASSERT_EQ(decoded.palette[i].red, component(0)) << png << " entry " << i;
        ASSERT_EQ(decoded.palette[i].green, component(1)) << png << " entry " << i;
        ASSERT_EQ(decoded.palette[i].blue, component(2)) << png << " entry " << i;
    }
    // The length compared is that of the decoded pixels, and an empty vector would match anything.
    // A file that did not open has no palette either, so it has already left at the assertion
    // above.
    EXPECT_TRUE(std::equal(decoded.indices.begin(), decoded.indices.end(), bytesOf(bytes))) << png;
}

// Leaves video, from and until at their defaults; a test that needs one of them sets it on the
// returned options.
CaptureOptions optionsFor(const fs::path& out, std::map<std::int64_t, KeyEntry> keys = {},
                          int repetitions = 1) {
    CaptureOptions options;
    options.outDir = out;
    options.keys = std::move(keys);
    options.repetitions = repetitions;
    return options;
}

// ---- Arguments ------------------------------------------------------------------------------

TEST(CaptureArguments, ReadsEveryOptionInAnyOrder) {
    const std::vector<std::string_view> plain{"--out", "d"};
    const CaptureOptions defaults = parseArguments(plain);
    EXPECT_EQ(defaults.outDir, fs::path("d"));
    EXPECT_EQ(defaults.repetitions, 1);
    EXPECT_TRUE(defaults.keys.empty());
    EXPECT_FALSE(defaults.video);
    EXPECT_FALSE(defaults.from);
    EXPECT_FALSE(defaults.until);
    EXPECT_EQ(defaults.request, CaptureRequest::run);

    // The keys come out of order and in both forms: "1=32" gives a character with code 0, and
    // "7=0:59" gives character 0 with code 59. "12=0:0" is accepted, although the plain "5=0" is
    // among the bad arguments. "fan" without a number means repetition 1, and "3:mirror2" needs
    // the three repetitions asked for here, although they are given earlier and --out comes later.
    const std::vector<std::string_view> full{
        "--key", "7=0:59", "--repetitions", "3",      "--until", "3:mirror2",
        "--out", "there",  "--key",         "1=32",   "--video", "v.y4m",
        "--key", "9=255",  "--key",         "12=0:0", "--from",  "fan"};
    const CaptureOptions options = parseArguments(full);
    EXPECT_EQ(options.outDir, fs::path("there"));
    EXPECT_EQ(options.repetitions, 3);
    const std::map<std::int64_t, KeyEntry> keys{
        {1, {32, 0}}, {7, {0, 59}}, {9, {255, 0}}, {12, {0, 0}}};
    EXPECT_EQ(options.keys, keys);
    EXPECT_EQ(options.video, fs::path("v.y4m"));
    EXPECT_EQ(options.from, (SceneMark{1, Checkpoint::fan}));
    EXPECT_EQ(options.until, (SceneMark{3, Checkpoint::mirror2}));
}

// One command line that the tool must refuse. The text in named has to appear in the first line of
// the error output, with the value too where the value is at fault.
struct BadArguments {
    std::vector<std::string> arguments;  // "@" stands for the row's own folder
    std::string named;                   // what the message must name
};

// Besides malformed values, the rows cover arguments that are wrong only together. "2:fan" is
// refused because one repetition is the default, and "2:bars" until "sky" because "sky" means
// repetition 1 and so comes before the start. A second key for poll 5 is refused even though it is
// a different key. The last rows rely on "file" and "folder.y4m", which the test below puts into
// each row's folder.
const std::vector<BadArguments> badArguments{
    {{}, "--out"},
    {{"--out"}, "--out"},
    {{"--out", "@/a", "--out", "@/b"}, "--out"},
    {{"--out", "--repetitions", "2"}, "--out"},
    {{"--out", "@/out", "--repetitions"}, "--repetitions"},
    {{"--out", "@/out", "--repetitions", "0"}, "--repetitions 0"},
    {{"--out", "@/out", "--repetitions", "101"}, "--repetitions 101"},
    {{"--out", "@/out", "--repetitions", "-1"}, "--repetitions"},
    {{"--out", "@/out", "--repetitions", "+2"}, "--repetitions +2"},
    {{"--out", "@/out", "--repetitions", "2x"}, "--repetitions 2x"},
    {{"--out", "@/out", "--repetitions", "1", "--repetitions", "2"}, "--repetitions"},
    {{"--out", "@/out", "--key"}, "--key"},
    {{"--out", "@/out", "--key", "5"}, "--key 5"},
    {{"--out", "@/out", "--key", "0=32"}, "--key 0=32"},
    {{"--out", "@/out", "--key", "x=32"}, "--key x=32"},
    {{"--out", "@/out", "--key", "=32"}, "--key =32"},
    {{"--out", "@/out", "--key", "5="}, "--key 5="},
    {{"--out", "@/out", "--key", "5=0"}, "--key 5=0"},
    {{"--out", "@/out", "--key", "5=256"}, "--key 5=256"},
    {{"--out", "@/out", "--key", "5=0:256"}, "--key 5=0:256"},
    {{"--out", "@/out", "--key", "5=1:59"}, "--key 5=1:59"},
    {{"--out", "@/out", "--key", "5=0:"}, "--key 5=0:"},
    {{"--out", "@/out", "--key", "5=27", "--key", "5=32"}, "--key 5=32"},
    {{"--out", "@/out", "--video"}, "--video"},
    {{"--out", "@/out", "--video", "@/v.avi"}, "--video"},
    {{"--out", "@/out", "--video", "@/v"}, "--video"},
    {{"--out", "@/out", "--video", "@/.mp4"}, "--video"},
    {{"--out", "@/out", "--video", "@/v.mp4.part"}, "--video"},
    {{"--out", "@/out", "--video", "@/a.y4m", "--video", "@/b.y4m"}, "--video"},
    {{"--out", "@/out", "--from"}, "--from"},
    {{"--out", "@/out", "--from", "fans"}, "--from fans"},
    {{"--out", "@/out", "--from", "Fan"}, "--from Fan"},
    {{"--out", "@/out", "--from", "0:fan"}, "--from 0:fan"},
    {{"--out", "@/out", "--from", ":fan"}, "--from :fan"},
    {{"--out", "@/out", "--from", "2:fan"}, "--from 2:fan"},
    {{"--out", "@/out", "--repetitions", "2", "--until", "3:bars"}, "--until 3:bars"},
    {{"--out", "@/out", "--from", "fan", "--from", "wipe"}, "--from"},
    {{"--out", "@/out", "--from", "wipe", "--until", "fan"}, "--until"},
    {{"--out", "@/out", "--repetitions", "2", "--from", "2:bars", "--until", "sky"}, "--until"},
    // Space at the third poll drops the mirror pictures: the run never reaches mirror2.
    {{"--out", "@/out", "--key", "1=32", "--key", "2=32", "--key", "3=32", "--from", "mirror2"},
     "--from mirror2"},
    {{"--out", "@/out", "--colour"}, "--colour"},
    {{"--out", "@/out", "stray"}, "stray"},
    {{"--out", "@/file"}, "--out"},
    {{"--out", "@/file/out"}, "--out"},
    {{"--out", "@/out", "--video", "@/file/v.y4m"}, "--video"},
    {{"--out", "@/out", "--video", "@/file/v.mp4"}, "--video"},
    {{"--out", "@/out", "--video", "@/file/v.webm"}, "--video"},
    {{"--out", "@/out", "--video", "@/file/v.mkv"}, "--video"},
    {{"--out", "@/out", "--video", "@/folder.y4m"}, "--video"},
};

TEST(CaptureArguments, EveryBadArgumentIsNamedAndNothingIsWritten) {
    // The tool's captured output goes to this folder and not to the row's own, whose contents are
    // compared exactly at the end.
    const fs::path scratch = freshFolder("bad-arguments");
    int rowNumber = 0;
    for (const BadArguments& row : badArguments) {
        // A new folder for each row keeps anything one run leaves behind from being counted
        // against the next.
        const fs::path place = freshFolder("bad-" + std::to_string(rowNumber++));
        // The unnamed stream closes at the end of the statement, so the file is on disk before the
        // tool starts. It stands where some rows need a folder, as in "@/file/out", and folder.y4m
        // stands where one row needs a file.
        std::ofstream(place / "file") << "not a folder";
        fs::create_directory(place / "folder.y4m");
        std::vector<std::string> arguments;
        std::string shown;
        for (std::string argument : row.arguments) {
            // The loop variable is a copy, so the shared table keeps its "@". With the row's
            // folder at /tmp/bad-3, "@/out" becomes "/tmp/bad-3/out".
            if (argument.starts_with("@")) argument = place.string() + argument.substr(1);
            shown += argument + " ";
            arguments.push_back(argument);
        }
        const ToolRun run = runTool(arguments, scratch);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_TRUE(run.out.empty()) << shown;
        // If the output has no line end, find returns npos and the whole text counts as the first
        // line.
        const std::string firstLine = run.err.substr(0, run.err.find('\n'));
        EXPECT_TRUE(firstLine.starts_with("crescent-capture: ")) << shown << "\n" << run.err;
        EXPECT_NE(firstLine.find(row.named), std::string::npos) << shown << "\n" << run.err;
        // The leading line end requires the usage text to start a line of its own after the
        // message.
        EXPECT_NE(run.err.find("\nusage: crescent-capture --out DIR"), std::string::npos) << shown;
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(place)) {
            left.insert(entry.path().filename().string());
        }
        // The folder must hold just what the test put there. This also covers rows with a good
        // --out and a bad --video: "@/out" must not have been made before the video's place was
        // found unusable.
        EXPECT_EQ(left, (std::set<std::string>{"file", "folder.y4m"})) << shown;
        // directory_iterator does not go into subfolders, so the inside of folder.y4m needs its
        // own check.
        EXPECT_TRUE(fs::is_empty(place / "folder.y4m")) << shown;
    }
}

TEST(CaptureArguments, MissingFoldersAreMadeOnlyWhenEverythingIsWritable) {
    const fs::path place = freshFolder("places");
    CaptureOptions options = optionsFor(place / "deep" / "out");
    options.video = place / "films" / "show.y4m";
    // Nested missing folders are made in one go, and the video's parent folder as well. The video
    // file itself must not exist yet after this step.
    prepareOutputPlaces(options);
    EXPECT_TRUE(fs::is_directory(place / "deep" / "out"));
    EXPECT_TRUE(fs::is_directory(place / "films"));
    EXPECT_FALSE(fs::exists(place / "films" / "show.y4m"));
}

// ---- The files' formats ---------------------------------------------------------------------

TEST(CaptureFiles, SixBitComponentsWidenToTheNearestEightBitValue) {
    // The exact factor is 255 / 63, about 4.048. The values 32 (129.5) and 62 (250.95) tell
    // rounding from cutting off, which would give 129 and 250, and 63 tells it from a plain
    // multiplication by 4, which would give 252.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {
        {0, 0}, {1, 4}, {2, 8}, {31, 125}, {32, 130}, {62, 251}, {63, 255}};
    for (const auto& [six, eight] : cases) {
        // A std::uint8_t would print as a character, so the value is turned into an int for the
        // message.
        EXPECT_EQ(platform::widenComponent(six), eight) << int(six);
    }
}

TEST(CaptureFiles, RawAndPngHoldThePixelsAndPalette) {
    PixelBytes pixels{};
    PaletteColours palette{};
    for (int i = 0; i < platform::pixelCount; ++i) {
        // 251 does not divide the row length, and i / 320 adds the row number, so a shifted or
        // swapped row shows up. Pixel 0 is 0 and pixel 320 is 69 + 1 = 70. Sums above 255 wrap:
        // the last pixel is 245 + 199 = 444, stored as 188.
        pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 251 + i / 320);
    }
    for (int i = 0; i < 256; ++i) {
        // All components stay within 0 to 63, the six-bit range. The three run differently, so
        // exchanged channels are noticed: entry 70 is 6, 57, 17.
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 64),
                                                static_cast<std::uint8_t>(63 - i % 64),
                                                static_cast<std::uint8_t>(i / 4)};
    }
    const fs::path folder = freshFolder("pictures");
    writeRawPicture(folder / "p.raw", pixels, palette);
    writePngPicture(folder / "p.png", pixels, palette);
    const std::string raw = readFile(folder / "p.raw");
    // 64000 pixel bytes and 256 x 3 palette bytes.
    ASSERT_EQ(raw.size(), 64768u);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), bytesOf(raw)));
    for (std::size_t i = 0; i < 256; ++i) {
        // The raw file keeps the six-bit values as they are; widening applies to the PNG alone.
        EXPECT_EQ(static_cast<std::uint8_t>(raw[64000 + 3 * i]), palette[i].red);
        EXPECT_EQ(static_cast<std::uint8_t>(raw[64000 + 3 * i + 1]), palette[i].green);
        EXPECT_EQ(static_cast<std::uint8_t>(raw[64000 + 3 * i + 2]), palette[i].blue);
    }
    // The raw file has just been proved equal to the input, so matching the PNG against it checks
    // the PNG against the input too.
    expectPngMatchesRaw(folder / "p.png", folder / "p.raw");
}

TEST(CaptureFiles, VideoColoursAreBt601StudioRange) {
    // Luma runs from 16 to 235, and chroma lies around 128, which is what black and white must
    // give for lack of any tint. Pure green shows that results are rounded: 16 + 0.587 x 219 =
    // 144.55 gives 145. Pure red reaches the top of the Cr range, 128 + 112 = 240.
    const struct {
        std::uint8_t red, green, blue;
        YCbCr expected;
    } cases[] = {
        {0, 0, 0, {16, 128, 128}},  {255, 255, 255, {235, 128, 128}}, {255, 0, 0, {81, 90, 240}},
        {0, 255, 0, {145, 54, 34}}, {0, 0, 255, {41, 240, 110}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(studioYCbCr(c.red, c.green, c.blue), c.expected)
            << int(c.red) << "," << int(c.green) << "," << int(c.blue);
    }
}

// ---- Runs of the show -----------------------------------------------------------------------

// Every moment of a repetition, from the show's table.
const std::vector<std::string> moments = [] {
    std::vector<std::string> names;
    // The table's order is kept, because the tests compare these names in sequence with the rows
    // of checkpoints.tsv.
    for (const CheckpointRow& row : checkpointRows) names.emplace_back(row.name);
    return names;
}();

// Checks tones.tsv against twenty full groups of chirps: per pass two chirps of twenty
// tick-and-buzz pairs and a short rest each, then a long rest; per group two passes and a
// random rest of 5 to 24 ticks (33 periods each).
void expectTwentyGroupsOfChirps(const Table& tones) {
    ASSERT_EQ(tones.at(0), (std::vector<std::string>{"periods", "divisor"}));
    std::vector<std::pair<int, int>> rows;
    for (std::size_t i = 1; i < tones.size(); ++i) {
        rows.emplace_back(std::stoi(tones[i].at(0)), std::stoi(tones[i].at(1)));
    }
    // A chirp has 2 x 20 + 1 = 41 rows, a pass 2 x 41 + 1 = 83, a group 2 x 83 + 1 = 167, and
    // twenty groups 3340. The loops below step through exactly that many rows without a bounds
    // check, so a wrong count has to stop here.
    ASSERT_EQ(rows.size(), 20u * (2 * (2 * (2 * 20 + 1) + 1) + 1));
    std::size_t at = 0;
    for (int group = 1; group <= 20; ++group) {
        for (int pass = 1; pass <= 2; ++pass) {
            for (int chirp = 1; chirp <= 2; ++chirp) {
                for (int i = 1; i <= 20; ++i) {
                    // By the time a failure message is built, at has moved on, so it shows the
                    // row's number counted from 1, without the header.
                    ASSERT_EQ(rows[at++], std::make_pair(tickPeriods, tickDivisor)) << at;
                    ASSERT_EQ(rows[at++], std::make_pair(buzzPeriods, buzzDivisor)) << at;
                }
                ASSERT_EQ(rows[at++], std::make_pair(shortRestPeriods, restDivisor)) << at;
            }
            ASSERT_EQ(rows[at++], std::make_pair(longRestPeriods, restDivisor)) << at;
        }
        // The group's last rest is random, so its length is held to a range and not to a value:
        // 165 to 792 periods, in steps of 33.
        const auto [periods, divisor] = rows[at++];
        EXPECT_EQ(divisor, restDivisor);
        EXPECT_EQ(periods % 33, 0) << periods;
        EXPECT_GE(periods / 33, 5);
        EXPECT_LE(periods / 33, 24);
    }
}

TEST(CaptureRuns, WithoutKeysOneRepetitionWritesEveryMoment) {
    const fs::path out = freshFolder("plain");
    const CaptureSummary summary = runCapture(optionsFor(out), nullptr);
    // One row for each moment of a single repetition. No video was asked for, hence no frames.
    EXPECT_EQ(summary.checkpoints, 10);
    EXPECT_EQ(summary.frames, 0);

    const Table checkpoints = readTsv(out / "checkpoints.tsv");
    ASSERT_EQ(checkpoints.at(0),
              (std::vector<std::string>{"name", "polls", "random_state", "fan_base"}));
    std::vector<std::string> names;
    for (const std::string& moment : moments) names.push_back("r1-" + moment);
    EXPECT_EQ(column(checkpoints, 0), names);
    // 191 bar rows, 29970 fan lines, 3 x 160 column copies, 20 x 2 passes of chirps.
    EXPECT_EQ(column(checkpoints, 1),
              (std::vector<std::string>{"191", "191", "30161", "30161", "30321", "30481", "30641",
                                        "30641", "30641", "30681"}));
    // An uninterrupted fan from base 0 leaves the base at 105.
    EXPECT_EQ(column(checkpoints, 3),
              (std::vector<std::string>{"0", "0", "105", "105", "105", "105", "105", "105", "105",
                                        "105"}));
    // Nothing before the mirror pictures draws a random number, and the moon draws none.
    const std::vector<std::string> random = column(checkpoints, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(random[static_cast<std::size_t>(i)], "327680");
    EXPECT_EQ(random[7], random[6]);
    // Rows 3 to 9 are seven states, of which rows 6 and 7 are equal. Six distinct values therefore
    // mean that each of the other steps changed the random state.
    EXPECT_EQ(std::set<std::string>(random.begin() + 3, random.end()).size(), 6u);

    for (const std::string& name : names) {
        expectPngMatchesRaw(out / (name + ".png"), out / (name + ".raw"));
    }
    // The bars' moment: bars 169 to 191 on text rows 1 to 23 over x = 0 to 311, and the
    // ramps' white at 191 and magenta at 128.
    const std::string bars = readFile(out / "r1-bars.raw");
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int row = y / 8 + 1;
            const int expected = row <= 23 && x <= 311 ? 168 + row : 0;
            ASSERT_EQ(static_cast<std::uint8_t>(bars[static_cast<std::size_t>(y * 320 + x)]),
                      expected)
                << x << "," << y;
        }
    }
    EXPECT_EQ(bars.substr(64000 + 3 * 191, 3), std::string("\x3f\x3f\x3f"));
    // The length is given because the middle byte is zero; without it the string would end after
    // its first byte.
    EXPECT_EQ(bars.substr(64000 + 3 * 128, 3), std::string("\x3f\x00\x3f", 3));

    expectTwentyGroupsOfChirps(readTsv(out / "tones.tsv"));
    // A header of 44 bytes, then two bytes a sample at 48000 samples a second. The length follows
    // from the moment the run ended, so silence at the end counts as well.
    EXPECT_EQ(
        fs::file_size(out / "sound.wav"),
        44 + 2 * static_cast<std::uintmax_t>(platform::samplesBefore(summary.endUnits, 48000)));
}

// Keys at a few polls over two repetitions:
//   1 Space skips the bars, 2 F1 skips the fan, 3 Alt+Enter is not a key the poll reports,
//   4 character 253 is dropped, 5 'q' skips the first copy, 6 Ctrl+C skips the chirps before
//   their first pass; then 7, 8, 9 skip the second repetition's bars, fan and copies, and its
//   chirps run all twenty groups (polls 10 to 49).
const std::map<std::int64_t, KeyEntry> skippingKeys{
    {1, {32, 0}}, {2, {0, 59}}, {3, {0, 28}}, {4, {253, 0}}, {5, {'q', 0}},
    {6, {3, 0}},  {7, {32, 0}}, {8, {32, 0}}, {9, {32, 0}},
};

// The folder and summary of one run that several tests read.
struct SkippingRun {
    fs::path out;
    CaptureSummary summary;
};

// The run happens on the first call, and later calls in the same process get the same result. The
// tests that use it must leave its files unchanged, since whichever runs second reads what the
// first one read. freshFolder is called inside the initialiser so that the folder is not set up
// anew between them.
const SkippingRun& skippingRun() {
    static const SkippingRun run = [] {
        const fs::path out = freshFolder("skipping");
        return SkippingRun{out, runCapture(optionsFor(out, skippingKeys, 2), nullptr)};
    }();
    return run;
}

TEST(CaptureRuns, KeysAtChosenPollsSkipAndCarryOver) {
    const SkippingRun& run = skippingRun();
    // Skipping the copies leaves out their moments, so a repetition has seven rows here and not
    // ten. The wipe shares its poll number with the fan because it does not poll. The last count
    // is the ninth poll plus 20 x 2 passes.
    const Table checkpoints = readTsv(run.out / "checkpoints.tsv");
    EXPECT_EQ(column(checkpoints, 0),
              (std::vector<std::string>{"r1-bars", "r1-backdrop", "r1-fan", "r1-wipe", "r1-moon",
                                        "r1-sky", "r1-chirps", "r2-bars", "r2-backdrop", "r2-fan",
                                        "r2-wipe", "r2-moon", "r2-sky", "r2-chirps"}));
    EXPECT_EQ(column(checkpoints, 1),
              (std::vector<std::string>{"1", "1", "2", "2", "5", "5", "6", "7", "7", "8", "8", "9",
                                        "9", "49"}));
    // A fan cut at its first line has not raised its base.
    for (const std::string& base : column(checkpoints, 3)) EXPECT_EQ(base, "0");
    // Random numbers: none before the first picture, none in chirps cut before their first
    // pass nor in the opening and fan after them.
    const std::vector<std::string> random = column(checkpoints, 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(random[static_cast<std::size_t>(i)], "327680");
    // Row 5 is the first repetition's sky, and rows 6 to 10 run from its chirps to the second
    // repetition's wipe. Equal values across that border also show that a new repetition carries
    // the random state on and does not start it afresh.
    for (int i = 6; i <= 10; ++i) EXPECT_EQ(random[static_cast<std::size_t>(i)], random[5]);
    // From the wipe to the moon the state moves, even though the copies were cut at their first
    // one.
    EXPECT_NE(random[4], random[3]);
    EXPECT_EQ(run.summary.checkpoints, 14);
    // Only the second repetition's chirps sounded.
    expectTwentyGroupsOfChirps(readTsv(run.out / "tones.tsv"));
}

// Where each chirp starts and how long it sounds, in samples of the sound file.
struct Burst {
    std::int64_t start;
    // Counted from the first nonzero sample to the last one, both included, so zeros inside the
    // chirp are part of it.
    std::int64_t length;
};

TEST(CaptureRuns, TheSoundLastsTheRunAndSoundsEveryChirpOnItsPeriods) {
    const SkippingRun& run = skippingRun();
    const std::string wav = readFile(run.out / "sound.wav");
    ASSERT_GE(wav.size(), 44u);
    const std::int64_t samples = platform::samplesBefore(run.summary.endUnits, 48000);
    EXPECT_EQ(run.summary.samples, samples);
    ASSERT_EQ(wav.size(), 44u + 2u * static_cast<std::size_t>(samples));
    // In a WAV header of 44 bytes, offset 24 holds the sample rate and offset 40 the number of
    // data bytes.
    EXPECT_EQ(littleEndian(wav, 24, 4), 48000u);
    EXPECT_EQ(littleEndian(wav, 40, 4), 2u * static_cast<std::uint32_t>(samples));

    // Rests are exact silence, so each chirp is one stretch of sound.
    std::vector<Burst> bursts;
    for (std::int64_t i = 0; i < samples; ++i) {
        // A comparison with zero does not depend on the sign, so the 16-bit sample can be read as
        // unsigned.
        const bool sounding = littleEndian(wav, 44 + 2 * static_cast<std::size_t>(i), 2) != 0;
        if (!sounding) continue;
        // A wave may touch zero while it sounds, so up to 100 silent samples are taken as part of
        // the same burst. The shortest rest, 99 periods or about 8156 samples, is far longer and
        // reliably starts a new one.
        if (bursts.empty() || i > bursts.back().start + bursts.back().length + 100) {
            bursts.push_back({i, 0});
        }
        bursts.back().length = i - bursts.back().start + 1;
    }
    // 20 groups x 2 passes x 2 chirps.
    ASSERT_EQ(bursts.size(), 80u);

    // The expected distances come from the queued tones: a chirp starts after each rest.
    const Table tones = readTsv(run.out / "tones.tsv");
    std::vector<std::int64_t> chirpStarts;
    std::int64_t period = 0;
    // Starts as true so that the very first tone counts as the start of a chirp.
    bool afterRest = true;
    for (std::size_t i = 1; i < tones.size(); ++i) {
        const bool rest = std::stoi(tones[i][1]) == restDivisor;
        // Looks at the period before this row's own length is added, which is where the tone
        // begins. Rests that follow one another add no start. The second chirp begins at 20 x 13 +
        // 99 = 359 periods and the third, after a long rest too, at 2 x 359 + 198 = 916.
        if (!rest && afterRest) chirpStarts.push_back(period);
        afterRest = rest;
        period += std::stoi(tones[i][0]);
    }
    ASSERT_EQ(chirpStarts.size(), 80u);
    // A period is 2048 ticks of a 1193180 Hz clock, about 82.39 samples. It is not a whole number,
    // so distances are worked out in floating point from the first chirp and rounding does not add
    // up over the run.
    const double samplesPerPeriod = 2048.0 * 48000.0 / 1193180.0;
    // A chirp sounds 20 x (10 + 3) periods, then fades out over 1.5 ms (72 samples).
    const double chirpSamples = 20 * (tickPeriods + buzzPeriods) * samplesPerPeriod + 72;
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(bursts[i].length), chirpSamples, 2.0) << i;
        if (i == 0) continue;
        const double expected =
            static_cast<double>(chirpStarts[i] - chirpStarts[0]) * samplesPerPeriod;
        // Both sides are measured from the first chirp, which takes out whatever silence comes
        // before it. The second chirp is expected 359 x 82.39, about 29577, samples later.
        EXPECT_NEAR(static_cast<double>(bursts[i].start - bursts[0].start), expected, 1.0) << i;
    }
}

TEST(CaptureRuns, EscapeEndsTheCaptureAndTheVideoHasAFramePerSeventiethOfASecond) {
    const fs::path out = freshFolder("escape");
    // Space at the first poll skips the bars; character 27 at the second is Escape.
    CaptureOptions options = optionsFor(out, {{1, {32, 0}}, {2, {27, 0}}});
    options.video = out / "show.y4m";
    const CaptureSummary summary = runCapture(options, nullptr);
    // Escape at the fan's first poll: the bars' and backdrop's moments, then the exit path.
    EXPECT_EQ(column(readTsv(out / "checkpoints.tsv"), 0),
              (std::vector<std::string>{"r1-bars", "r1-backdrop"}));
    // The header is written even when no tone was queued.
    EXPECT_EQ(readFile(out / "tones.tsv"), "periods\tdivisor\n");

    // Frame k shows the moment k / 70 s, and both frame 0 and a frame falling exactly on the end
    // count, hence the 1 added to the rounded-down product. Multiplying before dividing keeps the
    // fraction of a second that an integer division would drop first.
    const std::int64_t frames =
        summary.endUnits * 70 / platform::timerUnitsPerSecond + 1;  // frames 0 to 70 T
    EXPECT_EQ(summary.frames, frames);
    // The wait message, the backdrop and the fan's first line: 1.26 s of show.
    EXPECT_EQ(frames, 89);
    const std::string video = readFile(out / "show.y4m");
    const std::string header = "YUV4MPEG2 W320 H200 F70:1 Ip A5:6 C444 XCOLORRANGE=LIMITED\n";
    // Six bytes of "FRAME" and a line end, then three full planes, since C444 stores chroma for
    // every pixel: 192006 bytes a frame.
    constexpr std::size_t frameSize = 6 + 3 * 64000;
    // Must hold before the frames are cut out below, because every offset is worked out from the
    // header and the frame size.
    ASSERT_EQ(video.size(), header.size() + static_cast<std::size_t>(frames) * frameSize);
    EXPECT_EQ(video.substr(0, header.size()), header);
    for (std::int64_t f = 0; f < frames; ++f) {
        ASSERT_EQ(video.substr(header.size() + static_cast<std::size_t>(f) * frameSize, 6),
                  "FRAME\n")
            << f;
    }
    // The first frame is the black screen of the fresh graphics mode.
    const std::string first = video.substr(header.size() + 6, 3 * 64000);
    // Studio black: 64000 luma bytes of 16, then both chroma planes at 128.
    EXPECT_EQ(first, std::string(64000, '\x10') + std::string(128000, '\x80'));
    // The backdrop's last frame: row y in the ramp's colour y, shown in studio range.
    const std::string backdrop = readFile(out / "r1-backdrop.raw");
    bool backdropShown = false;
    // Which frame shows the finished backdrop is left open; the search ends at the first one that
    // matches.
    for (std::int64_t f = 0; f < frames && !backdropShown; ++f) {
        const std::size_t at = header.size() + static_cast<std::size_t>(f) * frameSize + 6;
        bool same = true;
        // Every 37th pixel is enough to recognise the picture and keeps the search quick. 37
        // shares no factor with the row length of 320, so the roughly 1730 samples reach every
        // column and not just a few.
        for (int i = 0; i < 64000 && same; i += 37) {
            const auto index = static_cast<std::uint8_t>(backdrop[static_cast<std::size_t>(i)]);
            const std::size_t entry = 64000 + 3u * index;
            // The raw picture's six-bit colour is taken through the same two steps the video
            // needs: widened to eight bits, then turned into studio range.
            const YCbCr colour = studioYCbCr(
                platform::widenComponent(static_cast<std::uint8_t>(backdrop[entry])),
                platform::widenComponent(static_cast<std::uint8_t>(backdrop[entry + 1])),
                platform::widenComponent(static_cast<std::uint8_t>(backdrop[entry + 2])));
            // The planes follow one another, so the same pixel is found at i in luma, 64000
            // further on in Cb and 128000 further on in Cr.
            same = static_cast<std::uint8_t>(video[at + static_cast<std::size_t>(i)]) == colour.y &&
                   static_cast<std::uint8_t>(video[at + 64000 + static_cast<std::size_t>(i)]) ==
                       colour.cb &&
                   static_cast<std::uint8_t>(video[at + 128000 + static_cast<std::size_t>(i)]) ==
                       colour.cr;
        }
        backdropShown = same;
    }
    EXPECT_TRUE(backdropShown);
}

TEST(CaptureTool, WritesItsFilesAndSumsUpTheVideoInOneLineWhenNotOnATerminal) {
    const fs::path place = freshFolder("tool");
    const fs::path out = place / "out";
    // The tool's standard output and error are captured as files in place, beside the video, which
    // is why both names turn up in the last check. Key 3 is Escape, so the run ends with the four
    // moments up to the wipe.
    const ToolRun run = runTool({"--out", out.string(), "--key", "1=32", "--key", "2=0:59", "--key",
                                 "3=27", "--video", (place / "show.y4m").string()},
                                place);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("crescent-capture: 4 checkpoints, ")) << run.out;
    // Standard error is a file here: no bar, one line at the end.
    const std::string video = (place / "show.y4m").string();
    // 242 frames at 70 a second are 3.46 s, shown as 3.5. What comes after "written at" is not
    // compared.
    EXPECT_TRUE(
        run.err.starts_with("video: 242 frames (3.5 s of show) in " + video + ", written at "))
        << run.err;
    // A carriage return would mean that a progress line was being redrawn.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
    // The first line end is also the last character, so there is exactly one line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(out)) {
        files.insert(entry.path().filename().string());
    }
    std::set<std::string> expected{"checkpoints.tsv", "tones.tsv", "sound.wav"};
    for (const char* name : {"r1-bars", "r1-backdrop", "r1-fan", "r1-wipe"}) {
        expected.insert(std::string(name) + ".raw");
        expected.insert(std::string(name) + ".png");
    }
    // Comparing whole sets catches an extra file as well as an absent one.
    EXPECT_EQ(files, expected);
    // The header ("YUV4MPEG2 W320 H200 F70:1 Ip A5:6 C444 XCOLORRANGE=LIMITED" and a line
    // end), then 242 frames of 320 x 200 in three planes (3.44 s of show: the bars skipped,
    // the fan cut at its first line by F1, the wipe, Escape at the pictures' first poll).
    EXPECT_EQ(fs::file_size(place / "show.y4m"), 59u + 242u * (6u + 3u * 64000u));
    // The video was written under a temporary name, which is gone.
    std::set<std::string> beside;
    for (const auto& entry : fs::directory_iterator(place)) {
        beside.insert(entry.path().filename().string());
    }
    EXPECT_EQ(beside, (std::set<std::string>{"out", "show.y4m", "stdout", "stderr"}));
}

}  // namespace
}  // namespace crescent::capture
