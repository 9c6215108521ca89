// The whole program, started headless in the test's folder.
#include "core/Debug.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

struct ProgramRun {
    // Stays -1 when the command did not end by a normal exit, a value that no exit code can have.
    int code = -1;
    std::string output;
};

// Runs the program through the shell and waits for its end, so the output file is complete when it
// is read. The program and output paths are quoted and may contain spaces; the arguments are not,
// so the shell splits them into words. The last argument of setenv, 0, keeps a video driver that
// the environment already names.
ProgramRun Start(const std::string& program, const std::string& arguments = "") {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The program holds data\log.txt while it runs, as the game does: the test's own
    // reports go to a log of their own, or the program would log beside a held log.
    Debug::Instance()->SetLogFile("data\\test-log.txt");
    std::string out = testsupport::TestFolder() + "/output.txt";
    std::string command = "'" + program + "' " + arguments + " >'" + out + "' 2>&1";
    int status = std::system(command.c_str());
    ProgramRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = testsupport::ReadFile(out);
    return run;
}

// Goes to the path the program reads from its working folder and replaces an earlier config. The
// project is given without the "Game" in front: "Scripted" leads to the state "GameScripted".
void WriteConfig(const std::string& project, const std::string& fullscreen = "1") {
    testsupport::WriteFile(testsupport::TestFolder() + "/data/pc/config.txt",
                           "screenWidth 160\nscreenHeight 120\nfullscreen " + fullscreen + "\nProject " +
                               project +
                               "\nProjectPath data\\pc\\\nTextureSet pc\nfastLoading 0\nOnScreenMessages 0\n"
                               "locale english\nlevel 1\n");
}

// The log's lines that start with "scripted ".
std::vector<std::string> ScriptLines() {
    std::vector<std::string> lines;
    std::string log = testsupport::ReadLog();
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) {
            end = log.size();
        }
        std::string line = log.substr(start, end - start);
        if (line.rfind("scripted ", 0) == 0) {
            // 9 is the length of "scripted ". A last line without a line break is taken too: its
            // end is then the log's size, and the next start lies behind it, which ends the loop.
            lines.push_back(line.substr(9));
        }
        start = end + 1;
    }
    return lines;
}

} // namespace

// No config is written here, so the program has to stop at the missing file and name both it and
// the folder it looked in.
TEST(GameRun, WithoutConfigExits3NamingTheFile) {
    ProgramRun run = Start(VOSTEK_GAME);
    EXPECT_EQ(run.code, 3) << run.output;
    EXPECT_NE(run.output.find("Could not load data\\pc\\config.txt (working folder " +
                              testsupport::TestFolder() + ")"),
              std::string::npos)
        << run.output;
}

TEST(GameRun, UnknownProjectExits3WithBothTexts) {
    WriteConfig("Nowhere");
    ProgramRun run = Start(VOSTEK_GAME);
    EXPECT_EQ(run.code, 3) << run.output;
    EXPECT_NE(run.output.find("Factory: could not create\n\"GameNowhere\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("MainProgram::SetGame Unknown Project <GameNowhere>"), std::string::npos)
        << run.output;
}

TEST(GameRun, ScriptedStateClosesTheWindowAndTheGameExits123) {
    for (const char* fullscreen : {"1", "0"}) {
        WriteConfig("Scripted", fullscreen);
        // The window is closed inside update 7, yet that frame is still rendered before the
        // state's exit. The first render comes only after update 5. The lists are compared whole,
        // so one update or render too many fails the test, as does a log that still holds the
        // first pass's lines.
        ProgramRun run = Start(VOSTEK_SCRIPTED, "close_after=7");
        EXPECT_EQ(run.code, 123) << run.output;
        // Graphics start on the window; each render clears and shows the primary camera.
        std::vector<std::string> expected = {
            "init",   "graphics started", "update 1", "update 2", "update 3", "update 4", "update 5",
            "render", "update 6",         "render",   "update 7", "render",   "exit"};
        EXPECT_EQ(ScriptLines(), expected) << "full screen " << fullscreen;
    }
}

TEST(GameRun, FatalErrorExits1) {
    WriteConfig("Scripted");
    // Update 2 comes before the first render, so the error strikes early in the run. Its text must
    // reach both the program's output and the log, there with the error mark in front.
    ProgramRun run = Start(VOSTEK_SCRIPTED, "fatal_after=2");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("scripted fatal error"), std::string::npos) << run.output;
    EXPECT_NE(testsupport::ReadLog().find("***ERROR: scripted fatal error"), std::string::npos);
}
