// Recordings of the line: real MP3 files, decoded by mpg123 (an independent
// decoder), as long as the recording ran and carrying the line's sound.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "device/caubox/WavFile.h"
#include "device/caubox/tests/BoxTestSupport.h"

namespace caubox::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Holds the outcome of one decode. ok stays false unless both the mpg123 run and both WAV reads
// succeed, so callers can stop on ASSERT_TRUE(d.ok).
struct Decoded {
    bool ok = false;
    double seconds = 0;
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // as decoded, mono
};

// Decodes with mpg123 into a WAV file and reads that back.
Decoded DecodeWithMpg123(const std::string& mp3) {
    Decoded d;
    const std::string wav = mp3 + ".decoded.wav";
    // Both paths are wrapped in single quotes so spaces in the temp folder survive the shell. -w
    // writes the decoded sound as a WAV file next to the MP3, -q and the stderr redirect keep the
    // output quiet.
    const std::string command = "mpg123 -q -w '" + wav + "' '" + mp3 + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // std::system gives a nonzero status when mpg123 is missing or fails. ADD_FAILURE records a
    // non-fatal failure and the test goes on until its ASSERT on d.ok.
    if (status != 0) {
        ADD_FAILURE() << "mpg123 failed on " << mp3 << " (status " << status << ")";
        return d;
    }
    WavFormat format;
    std::string error;
    if (!ReadWavFormat(wav, format, error)) {
        ADD_FAILURE() << error;
        return d;
    }
    d.sampleRate = format.sampleRate;
    d.channels = format.channels;
    // The length comes from the file's frame count, not from the samples read later, for example
    // 16000 frames at 8000 Hz give 2.0 s.
    d.seconds = static_cast<double>(format.frames) / format.sampleRate;
    WavSound sound;
    if (!LoadWavForLine(wav, sound, error)) {
        ADD_FAILURE() << error;
        return d;
    }
    d.samples = std::move(sound.samples);
    d.ok = true;
    return d;
}

// Root mean square of the samples, with 0 for an empty vector instead of dividing by zero. A sine
// of amplitude A gives about A times 0.707.
double Rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) {
        sum += static_cast<double>(v) * v;
    }
    return s.empty() ? 0 : std::sqrt(sum / s.size());
}

// Zero crossings per second over the middle of the sound (8 kHz samples).
double CrossingsPerSecond(const std::vector<int16_t>& s) {
    // Only the middle half is counted, skipping the first and last quarter of the sound.
    const std::size_t from = s.size() / 4;
    const std::size_t to = s.size() * 3 / 4;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if ((s[i - 1] < 0) != (s[i] < 0)) {
            ++crossings;
        }
    }
    // Each sign change counts once, so a tone of f Hz gives about 2f crossings a second. The span
    // is turned into seconds at the line rate, for example 8000 samples at 8000 Hz is 1 s.
    return crossings / (static_cast<double>(to - from) / kLineSampleRate);
}

// Records for `length`, returns the wall time between the two calls.
double RecordFor(const OpenBox& box, const std::string& path, std::chrono::milliseconds length) {
    // The clock starts before the record call and stops after the stop call, so the time covers
    // everything the box could have recorded.
    const auto start = Clock::now();
    EXPECT_EQ(ubox_record_file(box.handle(), path.c_str(), UBOX_FORMAT_MP3), UBOX_OK);
    std::this_thread::sleep_for(length);
    EXPECT_EQ(ubox_stop_record(box.handle()), UBOX_OK);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(CauBoxRecording, QuietLineLastsAsLongAsTheRecordingRan) {
    OpenBox box;
    ASSERT_EQ(box.openResult(), UBOX_OK);
    const std::string folder = MakeTempFolder("quiet");
    // Each length gets its own file, named by its milliseconds, for example quiet1500.mp3.
    for (auto length : {1500ms, 3000ms}) {
        const std::string mp3 = folder + "/quiet" + std::to_string(length.count()) + ".mp3";
        const double ran = RecordFor(box, mp3, length);
        const Decoded d = DecodeWithMpg123(mp3);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.sampleRate, 8000);
        EXPECT_EQ(d.channels, 1);
        // A 10% margin: a run of 3.0 s accepts a decoded length from 2.7 s to 3.3 s.
        EXPECT_NEAR(d.seconds, ran, ran * 0.10) << mp3;
        // Below 50 out of a full scale of 32767.
        EXPECT_LT(Rms(d.samples), 50.0) << "a quiet line";
    }
}

TEST(CauBoxRecording, CarriesTheLinesSoundLoopedFromAnyWavFormat) {
    OpenBox box;
    ASSERT_EQ(box.openResult(), UBOX_OK);
    const std::string folder = MakeTempFolder("tone");
    // 0.3 s of a 600 Hz tone at 44.1 kHz stereo: looped about seven times.
    const std::string wav = folder + "/tone.wav";
    // The tone has half of full scale, so its RMS is about 0.5 × 32767 × 0.707 ≈ 11583. The check
    // below asks for half of that, about 5792.
    WriteToneWav(wav, 44100, 2, 0.3, 600, 0.5);
    // Only the start of the box's answer is checked: the 0.3 s sound reported as 300 ms.
    ASSERT_TRUE(box.Command("audio " + wav).starts_with("OK 300 ms"));
    const std::string mp3 = folder + "/tone.mp3";
    const double ran = RecordFor(box, mp3, 2000ms);
    const Decoded d = DecodeWithMpg123(mp3);
    ASSERT_TRUE(d.ok);
    EXPECT_NEAR(d.seconds, ran, ran * 0.10);
    EXPECT_GT(Rms(d.samples), 0.5 * 32767 * 0.707 * 0.5) << "the tone is in the recording";
    // A 600 Hz tone crosses zero about 1200 times a second, and ±120 is 10%. The pitch must
    // survive the change from 44.1 kHz stereo to the line's samples.
    EXPECT_NEAR(CrossingsPerSecond(d.samples), 1200, 120) << "at its own pitch";
}

// What is on disk while the recording runs plays up to at most a second ago,
// so a recording cut short by a crash of its process keeps its sound.
TEST(CauBoxRecording, FileBeingRecordedPlaysUpToTheLastSecond) {
    OpenBox box;
    ASSERT_EQ(box.openResult(), UBOX_OK);
    const std::string folder = MakeTempFolder("partial");
    const std::string mp3 = folder + "/running.mp3";
    // The copy is taken while the recording still runs, so it holds only what has reached the disk
    // by then.
    const auto start = Clock::now();
    ASSERT_EQ(ubox_record_file(box.handle(), mp3.c_str(), UBOX_FORMAT_MP3), UBOX_OK);
    std::this_thread::sleep_for(3000ms);  // the recording's own length
    const std::string copy = folder + "/copy.mp3";
    std::filesystem::copy_file(mp3, copy);
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(ubox_stop_record(box.handle()), UBOX_OK);
    const Decoded d = DecodeWithMpg123(copy);
    ASSERT_TRUE(d.ok);
    // For a run of 3.02 s the copy must decode to between 2.02 s and 3.12 s.
    EXPECT_GE(d.seconds, ran - 1.0);
    EXPECT_LE(d.seconds, ran + 0.1);
    // The lag in milliseconds goes into the test report as a property.
    RecordProperty("behind_ms", static_cast<int>((ran - d.seconds) * 1000));
}

TEST(CauBoxRecording, PlayedFileIsHeardAndEnds) {
    OpenBox box;
    ASSERT_EQ(box.openResult(), UBOX_OK);
    const std::string folder = MakeTempFolder("play");
    const std::string wav = folder + "/prompt.wav";
    // A 0.5 s prompt at 8 kHz mono is 4000 samples of a 1000 Hz tone at half of full scale.
    WriteToneWav(wav, 8000, 1, 0.5, 1000, 0.5);
    const std::string mp3 = folder + "/played.mp3";
    ASSERT_EQ(ubox_record_file(box.handle(), mp3.c_str(), UBOX_FORMAT_MP3), UBOX_OK);
    ASSERT_EQ(ubox_play_file(box.handle(), wav.c_str()), UBOX_OK);
    // The status names the file while it plays. After 1.5 s the 0.5 s prompt is over, and the
    // status shows an empty name.
    EXPECT_NE(box.Command("status").find("playing=\"" + wav + "\""), std::string::npos);
    std::this_thread::sleep_for(1500ms);
    EXPECT_NE(box.Command("status").find("playing=\"\""), std::string::npos);
    ASSERT_EQ(ubox_stop_record(box.handle()), UBOX_OK);
    const Decoded d = DecodeWithMpg123(mp3);
    ASSERT_TRUE(d.ok);
    // The first 4000 samples are the first 0.5 s. Starting at sample 800 skips the first 0.1 s.
    const std::size_t half = std::min<std::size_t>(d.samples.size(), 4000);
    const std::vector<int16_t> start(d.samples.begin() + 800, d.samples.begin() + half);
    // The last 4000 samples are the last 0.5 s of the recording.
    const std::vector<int16_t> end(d.samples.end() - 4000, d.samples.end());
    EXPECT_GT(Rms(start), 5000.0) << "the prompt plays at the start";
    EXPECT_LT(Rms(end), 50.0) << "and is over by the end";
}

// Each of the four recordings ends in its own way: the first by the next recording, the second by
// the unplug, the third by a stop, and the fourth by closing the box. Each must decode to 0.8 s
// ±15%, that is 0.68 s to 0.92 s.
TEST(CauBoxRecording, NewRecordingUnplugAndCloseEachLeaveACompleteFile) {
    const std::string folder = MakeTempFolder("finish");
    const std::string first = folder + "/first.mp3";
    const std::string second = folder + "/second.mp3";
    const std::string third = folder + "/third.mp3";
    const std::string fourth = folder + "/fourth.mp3";
    {
        OpenBox box;
        ASSERT_EQ(box.openResult(), UBOX_OK);
        ASSERT_EQ(ubox_record_file(box.handle(), first.c_str(), UBOX_FORMAT_MP3), UBOX_OK);
        std::this_thread::sleep_for(800ms);
        // A second recording without a stop finishes the first.
        ASSERT_EQ(ubox_record_file(box.handle(), second.c_str(), UBOX_FORMAT_MP3), UBOX_OK);
        std::this_thread::sleep_for(800ms);
        ASSERT_EQ(box.Command("unplug"), "OK");
        // Once the box is unplugged, stop fails with not-plugged, so the unplug itself must have
        // finished the second file.
        EXPECT_EQ(ubox_stop_record(box.handle()), UBOX_ERR_NOT_PLUGGED);
        ASSERT_EQ(box.Command("plug"), "OK");
        Notification plugged;
        // After the replug, the calls use the handle carried by the plug-in notification, not
        // box.handle().
        ASSERT_TRUE(NotificationLog::Instance().WaitFor(UBOX_EVENT_PLUG_IN, 1, 2s, &plugged));
        ASSERT_EQ(ubox_record_file(plugged.handle, third.c_str(), UBOX_FORMAT_MP3), UBOX_OK);
        std::this_thread::sleep_for(800ms);
        ASSERT_EQ(ubox_stop_record(plugged.handle), UBOX_OK);
        ASSERT_EQ(ubox_record_file(plugged.handle, fourth.c_str(), UBOX_FORMAT_MP3), UBOX_OK);
        std::this_thread::sleep_for(800ms);
    }  // closed while recording
    for (const std::string& mp3 : {first, second, third, fourth}) {
        const Decoded d = DecodeWithMpg123(mp3);
        ASSERT_TRUE(d.ok) << mp3;
        EXPECT_NEAR(d.seconds, 0.8, 0.8 * 0.15) << mp3;
    }
}

TEST(CauBoxRecording, PathsThatCannotBeWrittenFailWithoutAFile) {
    OpenBox box;
    ASSERT_EQ(box.openResult(), UBOX_OK);
    const std::string folder = MakeTempFolder("badpath");
    const std::string plainFile = folder + "/plain";
    // A plain file, so that a path below it has a file where a folder should be.
    std::ofstream(plainFile) << "x";
    std::vector<std::string> paths = {
        folder + "/no/such/folder/call.mp3",  // missing folder
        plainFile + "/call.mp3",              // a file where a folder should be
        folder,                               // a folder itself
    };
    const std::string readOnly = folder + "/readonly";
    std::filesystem::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0500);
    if (::geteuid() != 0) {  // root writes anywhere
        paths.push_back(readOnly + "/call.mp3");
    }
    for (const std::string& path : paths) {
        EXPECT_EQ(ubox_record_file(box.handle(), path.c_str(), UBOX_FORMAT_MP3), UBOX_ERR_FILE)
            << path;
        // A failed start must leave no recording running: the status keeps an empty recording
        // name.
        EXPECT_NE(box.Command("status").find("recording=\"\""), std::string::npos);
    }
    // Since every start failed, nothing is recording and stop reports so.
    EXPECT_EQ(ubox_stop_record(box.handle()), UBOX_ERR_NOT_RECORDING);
    ::chmod(readOnly.c_str(), 0700);
    // The box records fine afterwards.
    const std::string good = folder + "/good.mp3";
    // The same box, after all the failures, still records a file that mpg123 decodes.
    RecordFor(box, good, 500ms);
    EXPECT_TRUE(DecodeWithMpg123(good).ok);
}

}  // namespace
}  // namespace caubox::test
