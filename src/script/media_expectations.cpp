// The driver's expectations on the media: what plays and what is heard.
#include "script/media_expectations.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace az {

void addMediaExpectations(ScriptRunner& runner, MediaSystem& media) {
    auto shown = [](const std::string& s) { return s.empty() ? std::string("none") : s; };
    runner.addExpect("music", [&media, shown](Host&, const std::vector<std::string>& a) -> std::optional<std::string> {
        if (a.size() != 1) throw MalformedLine("usage: expect music FILE|none");
        std::string actual = shown(media.currentTune());
        if (actual == a[0]) return std::nullopt;
        return "expected music " + a[0] + ", it is " + actual;
    });
    // The recording itself: sound (a tune or a movie) or silence over the
    // last MS of game time.
    runner.addExpect("sound", [&media](Host&, const std::vector<std::string>& a) -> std::optional<std::string> {
        // A WAV file holds at most 4 GiB of 16-bit stereo samples.
        constexpr long kLongestMs = long(0xFFFFFFFFu / 4) * 1000 / MediaSystem::kRate;
        char* end = nullptr;
        const long ms = a.size() == 2 ? std::strtol(a[1].c_str(), &end, 10) : 0;
        if (a.size() != 2 || (a[0] != "loud" && a[0] != "silent") || ms <= 0 || *end || ms > kLongestMs)
            throw MalformedLine("usage: expect sound loud|silent MS (1 to " + std::to_string(kLongestMs) +
                                " ms, what a recording can hold)");
        auto level = media.recordedLevel(ms);
        // A recording cut short by a failed write is an error, not a sound.
        if (!level && !media.recordingFailure().empty()) throw std::runtime_error(media.recordingFailure());
        if (!level) return "no recording of the last " + a[1] + " ms (run with --audio-out)";
        // Silence is below -60 dB; a tune sounds well above -40 dB.
        const bool loud = *level > 0.01, silent = *level < 0.001;
        if ((a[0] == "loud" && loud) || (a[0] == "silent" && silent)) return std::nullopt;
        char buf[96];
        std::snprintf(buf, sizeof buf, "expected %s sound over the last %ld ms, its level is %.4f", a[0].c_str(), ms, *level);
        return std::string(buf);
    });
    // The recording the expectations listen to, and the file asked for,
    // is written whole: a failed write (a full disk) ends the run.
    runner.addCheck([&media]() -> std::optional<std::string> {
        if (std::string why = media.recordingFailure(); !why.empty()) return why;
        return std::nullopt;
    });
    runner.addExpect("movie", [&media, shown](Host& host, const std::vector<std::string>& a) -> std::optional<std::string> {
        if (a.size() != 2) throw MalformedLine("usage: expect movie SCENE.CONTROL FILE|none");
        size_t dot = a[0].find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == a[0].size())
            throw MalformedLine("usage: expect movie SCENE.CONTROL FILE|none");
        const std::string scene = a[0].substr(0, dot), control = a[0].substr(dot + 1);
        if (!host.runtime().find(scene)) throw MalformedLine("unknown scene " + scene);
        std::string actual = shown(media.movieShowing(host.runtime(), scene, control));
        if (actual == a[1]) return std::nullopt;
        return "expected movie " + a[0] + " " + a[1] + ", it is " + actual;
    });
}

}  // namespace az
