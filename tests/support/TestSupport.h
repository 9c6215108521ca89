#pragma once
// Shared by every test executable. The test main gives each test a folder of its own
// (the working directory while it runs, with a data/ folder for "data\log.txt"),
// starts the log there, and replaces the modal message box by a recorder so that no
// test ever blocks on a dialog.
#include <cstdint>
#include <string>
#include <vector>

class Object;

namespace testsupport {

// Boxes asked for during the current test, oldest first.
const std::vector<std::string>& RecordedBoxes();
void ClearRecordedBoxes();

// The current test's folder (absolute, ends without "/") and its log text.
const std::string& TestFolder();
std::string ReadLog();

// The build tree's run folder and the committed fixtures (tests/fixtures).
std::string RunFolder();
std::string FixturesFolder();
// Copies the run folder's "data" into the test's folder, over what is there. A game run
// in the run folder leaves its log there: the test's own log stays as it was, empty.
void CopyRunData();

// Reads or writes a whole file on disk (tests' own fixtures).
std::string ReadFile(const std::string& path);
// A whole file as the game opens it (path aliases, archives); empty when it cannot.
std::vector<uint8_t> ReadGameFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// An object's settings block as the settings serializer writes it, and such a text read
// into an object (false when a section of the object was not found).
std::string WrittenSettings(Object& object, const char* name);
bool ReadSettings(const std::string& text, Object& object, const char* name);

// The run folder's archive "data/pc/<name>/<name>.dat" copied into the test's folder
// (the run folder's stays as built) and added by its in-game name "data\<name>.dat";
// removed again by that name.
void AddRunArchive(const std::string& name);
void RemoveRunArchive(const std::string& name);

} // namespace testsupport
