// The texts of the game's scenes that a player sees: gathered from the
// scene tables and the handlers' steps, keyed as the catalogue keys them.
#pragma once

#include <string>
#include <vector>

#include "po.h"
#include "runtime/runtime.h"

namespace az::po {

// One text as a scene shows it.
struct Text {
    enum Use { WindowCaption, Caption, ListEntry, ToolTip, Written } use = Caption;
    std::string context;  // "Form6" for a window, "Form6.Label1" or "Form11.Label3(0)" for a control
    std::string text;     // Czech
    std::string scene;    // the scene's form name
    ControlDesc control;  // the control that shows it; empty for a window caption
};

// Every text of every scene, in the order of the scenes, then of their
// controls, then of the steps of their handlers (the steps of a test and of
// a list's choices included). A text with no letter in it (the menu's flag
// "1" and "0") is no text to translate. Throws std::logic_error for a step
// that writes to a control no scene has.
std::vector<Text> gatherTexts(const std::vector<SceneDef>& scenes);

// The words drawn in the game's pictures: the menu's words, the captions,
// the speech balloons of the briefing and the end movie's last word. The
// catalogue carries them so that a translator gives them too; the pictures
// of a language are drawn from them, in art/.
struct PictureWords {
    std::string context;    // "Picture." and the asset's name
    std::string text;       // Czech, as drawn
    std::string reference;  // the drawing, from the source tree's root
};
const std::vector<PictureWords>& pictureWords();

// The file that defines a scene, from the source tree's root: its form
// name in lower case in scenes/frontend/ or scenes/story/. Throws
// std::runtime_error when neither holds it.
std::string sceneFile(const std::string& sourceDir, const std::string& scene);

// The catalogue template: its header, then one entry for each context and
// text, with a note on where it shows and the scene's file as reference;
// then the words of the pictures.
std::vector<Entry> templateOf(const std::vector<Text>& texts, const std::string& sourceDir, const std::string& version);

}  // namespace az::po
