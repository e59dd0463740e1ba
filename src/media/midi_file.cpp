#include "media/midi_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

namespace az {

namespace {

uint32_t be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}
uint16_t be16(const std::string& b, size_t at) { return static_cast<uint16_t>(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }

// A tune denser or longer than this is no tune the menu plays: the
// synthesiser would spend seconds on it at each turn of the loop.
constexpr uint64_t kMaxMidiEvents = 500000;
// FluidSynth's player takes at most this many tracks and drops the whole
// file when there are more.
constexpr int kMaxMidiTracks = 128;

void putVarLen(std::string& out, uint32_t v) {
    char buf[5];
    int n = 0;
    buf[4 - n++] = char(v & 0x7F);
    while (v >>= 7) buf[4 - n++] = char(0x80 | (v & 0x7F));
    out.append(buf + 5 - n, n);
}

void putBe32(std::string& out, uint32_t v) {
    for (int sh = 24; sh >= 0; sh -= 8) out += char((v >> sh) & 0xFF);
}

// The longest time between two events a file can write (four bytes).
constexpr uint32_t kMaxDelta = 0x0FFFFFFF;

// The meta events whose length the synthesiser checks, and refuses the
// whole file when it is not this.
int metaLength(uint8_t type) {
    switch (type) {
    case 0x2F: return 0;  // end of track
    case 0x51: return 3;  // tempo
    case 0x54: return 5;  // SMPTE offset
    case 0x58: return 4;  // time signature
    case 0x59: return 2;  // key signature
    default: return -1;
    }
}

// A beat at SMPTE time: 30 frames at 29.97 frames a second (drop frame,
// 30000/1001) take 1.001 s; at 24, 25 and 30 a second, one second.
uint32_t smpteTempo(int fps) { return fps == 29 ? 1001000 : 1000000; }

// What the walk over the tracks finds.
struct TrackSums {
    uint64_t events = 0;
    uint64_t notes = 0;                                 // note-ons with a velocity
    uint64_t endTick = 0;                               // of the longest track
    std::vector<std::pair<uint64_t, uint32_t>> tempos;  // tick, microseconds a beat
    // Per channel: whether it plays a note, and the banks (bank select) and
    // programs it is given, each with the 0 it starts with.
    bool sounds[16] = {};
    std::set<int> banks[16], programs[16];
};

// Walks the events of one track; empty when they are well formed and the
// synthesiser takes them. With REWRITE the track's events are written there
// again, tempo changes left out (SMPTE time ignores them), every channel
// event with its status. The time of a tempo change left out goes to the
// next event written; when the sum would be longer than an event time can
// be, an empty sequencer-specific event (which the synthesiser passes over)
// takes it first.
std::string checkTrack(const std::string& b, size_t pos, size_t end, int track, TrackSums& sums, std::string* rewrite) {
    auto bad = [track](const std::string& what) { return "track " + std::to_string(track) + ": " + what; };
    auto varLen = [&](uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos >= end) return false;
            uint8_t c = uint8_t(b[pos++]);
            v = (v << 7) | (c & 0x7F);
            if (!(c & 0x80)) return true;
        }
        return false;
    };
    uint8_t running = 0;
    uint64_t tick = 0;
    uint32_t carried = 0;  // time of the events left out of the rewrite
    // Writes what is carried when DELTA more would not fit in an event time.
    auto hold = [&](uint32_t delta) {
        if (carried + uint64_t(delta) <= kMaxDelta) return;
        putVarLen(*rewrite, carried);
        *rewrite += std::string("\xFF\x7F\x00", 3);
        carried = 0;
    };
    auto emit = [&](uint32_t delta, uint8_t status, size_t from, size_t to) {
        if (!rewrite) return;
        hold(delta);
        putVarLen(*rewrite, carried + delta);
        carried = 0;
        *rewrite += char(status);
        rewrite->append(b, from, to - from);
    };
    auto leaveOut = [&](uint32_t delta) {
        if (!rewrite) return;
        hold(delta);
        carried += delta;
    };
    while (pos < end) {
        uint32_t delta;
        if (!varLen(delta)) return bad("cut off in an event time");
        if (pos >= end) return bad("cut off after an event time");
        tick += delta;
        if (++sums.events > kMaxMidiEvents) return "more than " + std::to_string(kMaxMidiEvents) + " events, too many to play";
        uint8_t status = uint8_t(b[pos]);
        if (status & 0x80) {
            ++pos;
        } else {
            // Meta events and system exclusives end a running status.
            if (!running) return bad("data byte without a status");
            status = running;
        }
        const size_t from = pos;
        if (status == 0xFF) {
            running = 0;
            if (pos >= end) return bad("cut off in a meta event");
            uint8_t type = uint8_t(b[pos++]);
            uint32_t len;
            if (!varLen(len) || len > end - pos) return bad("meta event runs past the track");
            if (const int want = metaLength(type); want >= 0 && len != uint32_t(want)) {
                char name[8];
                std::snprintf(name, sizeof name, "%02X", type);
                return bad("meta event " + std::string(name) + " of " + std::to_string(len) + " bytes instead of " +
                           std::to_string(want));
            }
            if (type == 0x51)
                sums.tempos.emplace_back(
                    tick, uint32_t(uint8_t(b[pos])) << 16 | uint32_t(uint8_t(b[pos + 1])) << 8 | uint8_t(b[pos + 2]));
            pos += len;
            if (type == 0x51)
                leaveOut(delta);
            else
                emit(delta, status, from, pos);
            if (type == 0x2F) {  // end of track
                sums.endTick = std::max(sums.endTick, tick);
                return {};
            }
        } else if (status == 0xF0) {
            running = 0;
            uint32_t len;
            if (!varLen(len) || len > end - pos) return bad("system exclusive runs past the track");
            pos += len;
            emit(delta, status, from, pos);
        } else if (status == 0xF7) {
            return bad("an escaped system exclusive (F7), which the synthesiser does not take");
        } else if (status >= 0xF0) {
            return bad("unexpected system message");
        } else {
            running = status;
            int n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (end - pos < size_t(n)) return bad("cut off in a channel event");
            for (int i = 0; i < n; ++i)
                if (uint8_t(b[pos + i]) & 0x80) return bad("bad data byte");
            const int ch = status & 0x0F;
            if ((status & 0xF0) == 0x90 && b[pos + 1] != 0) {
                ++sums.notes;
                sums.sounds[ch] = true;
            }
            if ((status & 0xF0) == 0xC0) sums.programs[ch].insert(uint8_t(b[pos]));
            if ((status & 0xF0) == 0xB0 && b[pos] == 0) sums.banks[ch].insert(uint8_t(b[pos + 1]));
            pos += n;
            emit(delta, status, from, pos);
        }
    }
    return bad("no end-of-track event");
}

}  // namespace

MidiInfo inspectMidiFile(const std::string& b) {
    MidiInfo info;
    auto fail = [&info](std::string why) {
        info.error = std::move(why);
        return info;
    };
    if (b.size() < 14 || b.compare(0, 4, "MThd") != 0) return fail("not a Standard MIDI File");
    const uint32_t hlen = be32(b, 4);
    if (hlen < 6 || hlen > b.size() - 8) return fail("bad MIDI header");
    const uint16_t format = be16(b, 8), tracks = be16(b, 10), division = be16(b, 12);
    if (format > 2 || tracks == 0 || division == 0) return fail("bad MIDI header");
    // The smallest track is 12 bytes: its chunk header and an end event.
    if (uint64_t(tracks) * 12 > b.size() - 8 - hlen)
        return fail("declares " + std::to_string(tracks) + " tracks, more than its size can hold");
    if (tracks > kMaxMidiTracks)
        return fail("has " + std::to_string(tracks) + " tracks; at most " + std::to_string(kMaxMidiTracks) + " can be played");
    // SMPTE time: frames a second (negative in the high byte) and ticks a
    // frame. The synthesiser's player knows only beats, so the file is
    // handed over with beats of exactly one second and one fixed tempo.
    const bool smpte = division & 0x8000;
    int fps = 0, perFrame = 0;
    if (smpte) {
        fps = -int(int8_t(division >> 8));
        perFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) return fail("bad SMPTE time division");
    }
    // What the synthesiser reads: its header of six bytes and the tracks.
    // It takes nothing else (it stops at a chunk other than a track), so a
    // file with more is handed over without it.
    auto header = [&](uint16_t div) {
        std::string head = "MThd";
        putBe32(head, 6);
        head += char(0);
        head += char(format);
        head += char(tracks >> 8);
        head += char(tracks & 0xFF);
        head += char(div >> 8);
        head += char(div & 0xFF);
        return head;
    };
    bool asItIs = hlen == 6;
    std::string rewritten;
    TrackSums sums;
    // The tempo the rewrite begins with counts among the events.
    sums.events = smpte ? 1 : 0;
    size_t pos = 8 + hlen;
    int found = 0;
    while (found < tracks) {
        if (b.size() - pos < 8) return fail("truncated: " + std::to_string(found) + " of " + std::to_string(tracks) + " tracks");
        const uint32_t len = be32(b, pos + 4);
        if (len > b.size() - pos - 8) return fail("truncated in track " + std::to_string(found));
        if (b.compare(pos, 4, "MTrk") == 0) {
            std::string track;
            if (smpte && found == 0) {
                const uint32_t tempo = smpteTempo(fps);
                track += std::string("\0\xFF\x51\x03", 4);
                track += char(tempo >> 16);
                track += char((tempo >> 8) & 0xFF);
                track += char(tempo & 0xFF);
            }
            if (std::string e = checkTrack(b, pos + 8, pos + 8 + len, found, sums, smpte ? &track : nullptr); !e.empty())
                return fail(e);
            if (smpte) {
                rewritten += "MTrk";
                putBe32(rewritten, uint32_t(track.size()));
                rewritten += track;
            } else {
                rewritten.append(b, pos, 8 + size_t(len));
            }
            ++found;
        } else {
            asItIs = false;
        }
        pos += 8 + len;
    }
    if (sums.notes == 0) return fail("plays no note");
    // The instruments the tune may sound: General MIDI's tenth channel
    // plays the drum kits (bank 128).
    std::set<std::pair<int, int>> presets;
    for (int ch = 0; ch < 16; ++ch) {
        if (!sums.sounds[ch]) continue;
        sums.banks[ch].insert(0);
        sums.programs[ch].insert(0);
        for (int bank : sums.banks[ch])
            for (int program : sums.programs[ch]) presets.emplace(ch == 9 ? 128 : bank, program);
    }
    info.presets.assign(presets.begin(), presets.end());
    if (smpte) {
        const int beat = (fps == 29 ? 30 : fps) * perFrame;  // ticks a second
        info.bytes = header(uint16_t(beat)) + rewritten;
        info.lengthMs = double(sums.endTick) * smpteTempo(fps) / beat / 1000.0;
        return info;
    }
    // Beats: the tempo changes of all tracks apply to the whole tune.
    std::stable_sort(sums.tempos.begin(), sums.tempos.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    double us = 0;
    uint64_t at = 0;
    uint32_t tempo = 500000;
    for (const auto& [tick, t] : sums.tempos) {
        if (tick >= sums.endTick) break;
        us += double(tick - at) * tempo / division;
        at = tick;
        tempo = t;
    }
    us += double(sums.endTick - at) * tempo / division;
    info.lengthMs = us / 1000.0;
    info.bytes = asItIs ? b : header(division) + rewritten;
    return info;
}

std::string checkMidiFile(const std::string& bytes) { return inspectMidiFile(bytes).error; }

}  // namespace az
