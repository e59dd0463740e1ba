// What the MIDI control hands the synthesiser: a file in SMPTE time is
// written anew in beats of one fixed tempo. The property: every file that
// passes inspection is handed over as a file that passes inspection too,
// that FluidSynth takes, and that plays the same events at the same times.
// Checked over a table of files made to the edge and over a corpus made at
// random from fixed seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "media/fluid.h"
#include "media/internal.h"
#include "support/bad_media.h"

namespace az {
namespace {

using namespace az::testing;

// ------------------------------------------------------- a second reader

// One event as it sounds: when (in microseconds from the start) and what
// (its status and data, running status spelled out).
struct Heard {
    long double us;
    std::string what;
    bool operator==(const Heard& o) const { return what == o.what && std::fabs(double(us - o.us)) < 1.0; }
};

struct Timeline {
    std::string error;                       // empty when the file reads
    std::vector<std::vector<Heard>> tracks;  // tempo changes and empty sequencer events left out
    uint64_t endTick = 0;                    // of the longest track
    bool smpte = false;
    bool tracksOnly = true;                             // a header of six bytes and tracks, nothing between
    std::vector<std::pair<uint64_t, uint32_t>> tempos;  // tick, microseconds a beat
};

Timeline broken(const char* why) {
    Timeline t;
    t.error = why;
    return t;
}

uint32_t be(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

// Reads a Standard MIDI File as the standard has it: running status ends at
// a meta event or a system exclusive; tempo changes of every track apply to
// the whole tune; SMPTE time counts real frames (29: 30000/1001 a second).
Timeline read(const std::string& b) {
    Timeline t;
    if (b.size() < 14 || b.compare(0, 4, "MThd")) return broken("no header");
    const uint32_t hlen = be(b, 4, 4);
    const uint32_t tracks = be(b, 10, 2), division = be(b, 12, 2);
    t.smpte = division & 0x8000;
    t.tracksOnly = hlen == 6;
    size_t pos = 8 + hlen;
    std::vector<std::vector<std::pair<uint64_t, std::string>>> ticks;
    while (ticks.size() < tracks) {
        if (pos + 8 > b.size()) return broken("truncated");
        const uint32_t len = be(b, pos + 4, 4);
        const size_t end = pos + 8 + len;
        if (end > b.size()) return broken("truncated");
        if (b.compare(pos, 4, "MTrk")) {
            t.tracksOnly = false;
            pos = end;
            continue;
        }
        pos += 8;
        ticks.emplace_back();
        uint64_t tick = 0;
        uint8_t running = 0;
        auto number = [&]() -> int64_t {
            uint32_t v = 0;
            for (int i = 0; i < 4 && pos < end; ++i) {
                const uint8_t c = uint8_t(b[pos++]);
                v = v << 7 | (c & 0x7F);
                if (!(c & 0x80)) return v;
            }
            return -1;
        };
        for (bool over = false; !over;) {
            const int64_t delta = number();
            if (delta < 0 || pos >= end) return broken("bad event time");
            tick += uint64_t(delta);
            uint8_t status = uint8_t(b[pos]);
            if (status & 0x80)
                ++pos;
            else if (running)
                status = running;
            else
                return broken("no status");
            std::string what(1, char(status));
            if (status == 0xFF || status == 0xF0) {
                running = 0;
                const size_t from = pos;
                if (status == 0xFF) ++pos;
                const int64_t n = number();
                if (n < 0 || uint64_t(n) > end - pos) return broken("long");
                pos += size_t(n);
                what += b.substr(from, pos - from);
                const uint8_t type = uint8_t(b[from]);
                if (status == 0xFF && type == 0x51 && n == 3) t.tempos.emplace_back(tick, be(b, pos - 3, 3));
                over = status == 0xFF && type == 0x2F;
                if (status == 0xFF && (type == 0x51 || (type == 0x7F && n == 0))) continue;
            } else {
                running = status;
                const int n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                if (end - pos < size_t(n)) return broken("cut");
                what += b.substr(pos, size_t(n));
                pos += size_t(n);
            }
            ticks.back().emplace_back(tick, what);
        }
        t.endTick = std::max(t.endTick, tick);
        pos = end;
    }
    // Ticks to microseconds.
    std::stable_sort(t.tempos.begin(), t.tempos.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    auto us = [&](uint64_t tick) -> long double {
        if (t.smpte) {
            const int fps = -int(int8_t(division >> 8)), perFrame = int(division & 0xFF);
            const long double frames = fps == 29 ? 30000.0L / 1001.0L : fps;
            return tick * 1e6L / (frames * perFrame);
        }
        long double at = 0;
        uint64_t from = 0;
        uint32_t tempo = 500000;
        for (const auto& [when, to] : t.tempos) {
            if (when >= tick) break;
            at += (long double)(when - from) * tempo / division;
            from = when;
            tempo = to;
        }
        return at + (long double)(tick - from) * tempo / division;
    };
    for (const auto& track : ticks) {
        t.tracks.emplace_back();
        for (const auto& [tick, what] : track) t.tracks.back().push_back({us(tick), what});
    }
    return t;
}

// Whether FluidSynth's player takes BYTES: it reads the file when it starts
// playing, and its length in ticks is END.
void expectFluidSynthTakes(const std::string& bytes, uint64_t end) {
    const FluidSynth& f = fluid();
    if (!f.error.empty()) return;  // no FluidSynth to ask
    static fluid_settings_t* settings = f.new_fluid_settings();
    static fluid_synth_t* synth = f.new_fluid_synth(settings);
    ASSERT_NE(synth, nullptr);
    fluid_player_t* player = f.new_fluid_player(synth);
    ASSERT_EQ(f.fluid_player_add_mem(player, bytes.data(), bytes.size()), FLUID_OK);
    f.fluid_player_play(player);
    float left[64], right[64];
    f.fluid_synth_write_float(synth, 64, left, 0, 1, right, 0, 1);
    EXPECT_EQ(f.fluid_player_get_status(player), FLUID_PLAYER_PLAYING) << "FluidSynth refuses it";
    // Its ticks are counted in an int.
    if (end < (1u << 31)) {
        EXPECT_EQ(uint64_t(f.fluid_player_get_total_ticks(player)), end);
    }
    f.fluid_player_stop(player);
    f.delete_fluid_player(player);
    f.fluid_synth_system_reset(synth);
}

// The property, for one file that passes inspection.
void expectHandedOverAsItPlays(const std::string& file) {
    const MidiInfo info = inspectMidiFile(file);
    ASSERT_EQ(info.error, "");
    const Timeline before = read(file);
    ASSERT_EQ(before.error, "");
    if (!before.smpte && before.tracksOnly) {
        EXPECT_EQ(info.bytes, file) << "a file in beats of a header and tracks alone is handed over as it is";
    }
    const MidiInfo again = inspectMidiFile(info.bytes);
    ASSERT_EQ(again.error, "") << "what is handed over passes inspection";
    EXPECT_EQ(again.bytes, info.bytes) << "and is handed over as it is";
    EXPECT_EQ(again.presets, info.presets);
    EXPECT_NEAR(again.lengthMs, info.lengthMs, 1e-6 * info.lengthMs + 1e-3);
    const Timeline after = read(info.bytes);
    ASSERT_EQ(after.error, "");
    EXPECT_FALSE(after.smpte);
    ASSERT_EQ(after.tracks.size(), before.tracks.size());
    for (size_t i = 0; i < before.tracks.size(); ++i) {
        SCOPED_TRACE("track " + std::to_string(i));
        ASSERT_EQ(after.tracks[i].size(), before.tracks[i].size());
        for (size_t k = 0; k < before.tracks[i].size(); ++k)
            EXPECT_TRUE(after.tracks[i][k] == before.tracks[i][k])
                << "event " << k << " at " << double(before.tracks[i][k].us) << " us, handed over at "
                << double(after.tracks[i][k].us) << " us";
    }
    expectFluidSynthTakes(info.bytes, after.endTick);
}

// ---------------------------------------------------------------- table

std::string ev(uint32_t delta, std::initializer_list<int> bytes) {
    std::string t;
    var(t, delta);
    for (int x : bytes) t += char(x);
    return t;
}
const std::string kEnd = ev(0, {0xFF, 0x2F, 0});
std::string track(const std::string& events) { return chunk("MTrk", events); }
constexpr uint32_t kMax = 0x0FFFFFFF;
constexpr uint16_t kSmpte25 = 0xE728;  // 25 frames a second, 40 ticks a frame
std::string tempo(uint32_t delta) { return ev(delta, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}); }
std::string note(uint32_t delta, int key) { return ev(delta, {0x90, key, 100}) + ev(100, {0x80, key, 0}); }

TEST(MidiRewrite, FilesAtTheEdgeAreHandedOverAsTheyPlay) {
    struct Case {
        const char* what;
        std::string file;
        std::string error;  // what inspection says; empty: it passes
    } cases[] = {
        {"a tempo change, then a note, each the longest time apart",
         midiFile(0, 1, kSmpte25, track(tempo(kMax) + note(kMax, 60) + kEnd)), ""},
        {"three tempo changes the longest time apart, then the end",
         midiFile(0, 1, kSmpte25, track(note(0, 60) + tempo(kMax) + tempo(kMax) + tempo(kMax) + ev(kMax, {0xFF, 0x2F, 0}))), ""},
        {"tempo changes in two tracks, notes between",
         midiFile(1, 2, kSmpte25,
                  track(tempo(kMax) + tempo(kMax - 5) + note(7, 61) + tempo(kMax) + kEnd) +
                      track(note(kMax, 62) + tempo(kMax) + note(kMax, 63) + kEnd)),
         ""},
        {"29.97 frames a second, 255 ticks a frame",
         midiFile(0, 1, uint16_t(0xE3FF), track(note(0, 60) + tempo(kMax) + note(kMax, 62) + kEnd)), ""},
        {"24 frames a second, one tick a frame",
         midiFile(0, 1, uint16_t(0xE801), track(note(3, 60) + tempo(1) + note(2, 62) + kEnd)), ""},
        {"a header longer than six bytes",
         [] {
             std::string f = midiFile(0, 1, kSmpte25, track(note(0, 60) + kEnd));
             f[7] = 8;
             return f.substr(0, 14) + std::string(2, '\0') + f.substr(14);
         }(),
         ""},
        {"other chunks between the tracks",
         midiFile(1, 2, kSmpte25,
                  chunk("XFIH", "abc") + track(note(0, 60) + kEnd) + chunk("\xFF\xFE\x01\x02", "x") + track(note(5, 64) + kEnd)),
         ""},
        {"in beats, tempo changes the longest time apart, one after another",
         midiFile(0, 1, 480, track(tempo(kMax) + tempo(kMax) + note(kMax, 60) + kEnd)), ""},
        {"in beats, a header longer than six bytes",
         [] {
             std::string f = midiFile(0, 1, 480, track(note(0, 60) + kEnd));
             f[7] = 8;
             return f.substr(0, 14) + std::string(2, '\0') + f.substr(14);
         }(),
         ""},
        {"in beats, other chunks before and between the tracks",
         midiFile(1, 2, 480,
                  chunk("XFIH", "abc") + track(note(0, 60) + kEnd) + chunk("\xFF\xFE\x01\x02", "x") + track(note(5, 64) + kEnd)),
         ""},
        {"running status after a meta event",
         midiFile(0, 1, kSmpte25, track(ev(0, {0x90, 60, 100}) + ev(0, {0xFF, 1, 1, 'a'}) + ev(10, {60, 0}) + kEnd)),
         "data byte without a status"},
        {"running status after a system exclusive",
         midiFile(0, 1, 480, track(ev(0, {0x90, 60, 100}) + ev(0, {0xF0, 1, 0xF7}) + ev(10, {60, 0}) + kEnd)),
         "data byte without a status"},
        {"an escaped system exclusive", midiFile(0, 1, kSmpte25, track(note(0, 60) + ev(0, {0xF7, 1, 0xF8}) + kEnd)), "F7"},
        {"a tempo change of two bytes", midiFile(0, 1, kSmpte25, track(note(0, 60) + ev(0, {0xFF, 0x51, 2, 1, 2}) + kEnd)),
         "meta event 51 of 2 bytes"},
        {"a time signature of three bytes", midiFile(0, 1, 480, track(note(0, 60) + ev(0, {0xFF, 0x58, 3, 4, 2, 24}) + kEnd)),
         "meta event 58 of 3 bytes"},
        {"an end of track with data", midiFile(0, 1, kSmpte25, track(note(0, 60) + ev(0, {0xFF, 0x2F, 1, 0}))),
         "meta event 2F of 1 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = inspectMidiFile(c.file).error;
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
            expectHandedOverAsItPlays(c.file);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// Tunes in SMPTE time at the limit of events a tune may have: the rewrite
// adds its tempo, and what passes is handed over as what passes.
TEST(MidiRewrite, AtTheEventLimitWhatPassesIsHandedOverAsWhatPasses) {
    for (int events : {499999, 500000}) {
        SCOPED_TRACE(std::to_string(events) + " events");
        std::string body;
        for (int i = 0; i < (events - 1) / 2; ++i) body += ev(0, {0x90, 60, 100}) + ev(1, {0x80, 60, 0});
        if (events % 2 == 0) body += ev(0, {0xC0, 5});
        const MidiInfo info = inspectMidiFile(midiFile(0, 1, kSmpte25, track(body + kEnd)));
        if (events < 500000) {
            EXPECT_EQ(info.error, "");
        }
        if (info.error.empty()) {
            EXPECT_EQ(inspectMidiFile(info.bytes).error, "");
        }
    }
}

// ------------------------------------------------------- a random corpus

// A file made at random from SEED: mostly well formed, in SMPTE time or in
// beats, with event times up to the longest and tempo changes among them,
// and now and then something the synthesiser would not take.
std::string randomTune(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto delta = [&]() -> uint32_t {
        switch (pick(6)) {
        case 0: return kMax - uint32_t(pick(3));
        case 1: return uint32_t(pick(1 << 20));
        default: return uint32_t(pick(200));
        }
    };
    static const int kFps[] = {24, 25, 29, 30};
    const bool smpte = pick(3) != 0;
    const uint16_t division = smpte ? uint16_t((uint8_t(-kFps[pick(4)]) << 8) | (1 + pick(255))) : uint16_t(1 + pick(0x7FFF));
    const int format = pick(3), tracks = format == 0 ? 1 : 1 + pick(4);
    std::string body;
    for (int t = 0; t < tracks; ++t) {
        if (pick(8) == 0) body += chunk(pick(2) ? "XFIH" : "\x80XYZ", std::string(size_t(pick(5)), 'x'));
        std::string events;
        uint8_t running = 0;
        const int n = pick(40);
        for (int i = 0; i < n; ++i) {
            const uint32_t d = delta();
            switch (pick(12)) {
            case 0: events += tempo(d); break;
            case 1: events += ev(d, {0xFF, 0x01, 3, 'a', 'b', 'c'}); break;
            case 2: events += ev(d, {0xFF, 0x58, 4, 4, 2, 24, 8}); break;
            case 3: events += ev(d, {0xF0, 3, 0x7E, 0x7F, 0xF7}); break;
            case 4: events += ev(d, {0xFF, 0x7F, 0}); break;
            case 5:
                // Now and then something to refuse.
                if (pick(4) == 0) events += pick(2) ? ev(d, {0xF7, 1, 0xF8}) : ev(d, {0xFF, 0x59, 1, 0});
                break;
            default: {
                static const int kKinds[] = {0x80, 0x90, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
                const uint8_t status = uint8_t(kKinds[pick(8)] | pick(16));
                var(events, d);
                if (status != running || pick(2)) events += char(status);
                events += char(pick(128));
                if ((status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0) events += char(pick(128));
                running = status;
                continue;
            }
            }
            if (pick(16)) running = 0;  // a meta event ends running status, mostly
        }
        body += chunk("MTrk", events + ev(delta(), {0xFF, 0x2F, 0}));
    }
    return midiFile(format, tracks, division, body);
}

TEST(MidiRewrite, RandomTunesThatPassAreHandedOverAsTheyPlay) {
    int passed = 0, smpte = 0;
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        const std::string file = randomTune(seed);
        const MidiInfo info = inspectMidiFile(file);
        if (!info.error.empty()) continue;
        SCOPED_TRACE("seed " + std::to_string(seed));
        ++passed;
        smpte += info.bytes != file;
        expectHandedOverAsItPlays(file);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // The corpus is what it is for a fixed seed: it must hold enough of each.
    EXPECT_GT(passed, 600);
    EXPECT_GT(smpte, 300);
}

}  // namespace
}  // namespace az
