// MMControl1: the menu's MIDI sequencer control. The menu writes Notify,
// Wait, Shareable, DeviceType and FileName, then the commands "Open" and
// "Play"; its Unload writes "Close". The tune plays once in the background
// through the media system's sequencer.
#include "media/internal.h"

namespace az {

namespace {

class MidiControl : public Component {
public:
    explicit MidiControl(const MediaParts& m) : mixer_(m.mixer), log_(m.log), session_(m.sequencer) {}
    // The session closes its tune as it goes, after what came before is mixed.
    ~MidiControl() override { mixer_.catchUp(); }

    void setProperty(std::string_view name, const Value& v) override {
        auto str = [&v] { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : formatValue(v); };
        auto flag = [&v] {
            if (const bool* b = std::get_if<bool>(&v)) return *b;
            if (const int64_t* i = std::get_if<int64_t>(&v)) return *i != 0;
            return false;
        };
        if (name == "Notify")
            notify_ = flag();
        else if (name == "Wait")
            wait_ = flag();
        else if (name == "Shareable")
            shareable_ = flag();
        else if (name == "DeviceType")
            deviceType_ = str();
        else if (name == "FileName")
            fileName_ = str();
        else if (name == "Command")
            command(str());
    }

    void call(std::string_view method) override { command(std::string(method)); }

    std::optional<Value> property(std::string_view name) const override {
        if (name == "Notify") return Value(notify_);
        if (name == "Wait") return Value(wait_);
        if (name == "Shareable") return Value(shareable_);
        if (name == "DeviceType") return Value(deviceType_);
        if (name == "FileName") return Value(fileName_);
        if (name == "Command") return Value(lastCommand_);
        if (name == "Mode") return Value(std::string(session_.mode()));
        return std::nullopt;
    }

private:
    // Without a device, every command first mixes the sound up to the game
    // time it is given at: the recording is exact to the sample.
    void command(const std::string& cmd) {
        lastCommand_ = cmd;
        // Notify and Wait apply to one command only.
        notify_ = false;
        wait_ = false;
        if (cmd == "Open") {
            open();
        } else if (cmd == "Play") {
            mixer_.catchUp();
            session_.play();
        } else if (cmd == "Close") {
            mixer_.catchUp();
            session_.close();
        } else if (cmd == "Stop") {
            mixer_.catchUp();
            session_.stop();
        }
    }

    void open() {
        mixer_.catchUp();
        session_.close();
        if (fileName_.empty()) return;
        // Whatever is wrong with the file, the menu goes on without music.
        try {
            std::string why;
            MidiInfo tune;
            if (auto bytes = readWholeFile(fileName_, &why)) {
                tune = inspectMidiFile(*bytes);
                why = tune.error;
            }
            if (!why.empty()) {
                log_.problem("music: " + fileName_ + ": " + why + "; the menu stays silent");
                return;
            }
            mixer_.catchUp();
            session_.open(fileName_, std::move(tune));
        } catch (const std::exception& e) {
            log_.problem("music: " + fileName_ + ": cannot be played (" + e.what() + "); the menu stays silent");
        }
    }

    Mixer& mixer_;
    const MediaLog& log_;
    Sequencer::Session session_;
    bool notify_ = false, wait_ = false, shareable_ = false;
    std::string deviceType_, fileName_, lastCommand_;
};

}  // namespace

std::unique_ptr<Component> makeMidiControl(const MediaParts& m, const Control&) { return std::make_unique<MidiControl>(m); }

}  // namespace az
