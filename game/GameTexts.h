#pragma once
// The text tables of the game states. The language in force is GameParameters'
// `language`: on the program's first start (GameParameters firstStart) the start-up
// configuration's "locale" names it; after that the player's choice (the menus'
// SelectLanguage) stands. A language whose table does not ship gives English, with a
// warning naming the state.

// The tables of the language in force in place of the loaded ones; false when not even
// the English table loads.
bool LoadLanguageTexts(const char* stateName);
// A state's texts at its start: the configuration's "locale" first on the first start
// (a name the game has no table for is English, "no text table for locale <name>,
// english used"), then LoadLanguageTexts.
bool LoadStartTexts(const char* stateName);
// Whether the main text table of the `language` number ships ("<CP>\text_<name>.csv").
bool LanguageShips(int language);
