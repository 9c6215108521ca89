// kit::os::Module on a module of the tests' own: found where the build put it, loaded once
// however many threads ask, and a missing module or entry point answers why.
#include "kit/os/module.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using AnswerFunction = int (*)();

constexpr const char* kAnswerEntry = "VostekTestAnswer";
constexpr int kAnswer = 42;
constexpr int kAskingThreads = 4;

TEST(Module, LoadsOnceForEveryThreadThatAsks) {
    kit::os::Module module("vostek-test-answer.so", VOSTEK_TEST_MODULE, kAnswerEntry);
    module.Preload();
    // Sized before the threads start, so the vector never reallocates under them and each thread
    // writes a slot of its own without a lock. The slots are read after the joins.
    std::vector<void*> entries(kAskingThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kAskingThreads; ++i) {
        threads.emplace_back([&, i] {
            module.Preload();
            entries[size_t(i)] = module.Entry(nullptr);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::string failure;
    void* entry = module.Entry(&failure);
    // Stops the test on null, because the next line calls through this pointer.
    ASSERT_NE(entry, nullptr) << failure;
    EXPECT_EQ(reinterpret_cast<AnswerFunction>(entry)(), kAnswer);
    // Equal addresses show that the threads got the same entry as the later call on this thread.
    for (void* asked : entries) {
        EXPECT_EQ(asked, entry);
    }
}

TEST(Module, AMissingModuleOrEntryPointSaysWhy) {
    struct Case {
        const char* fileName;
        const char* builtPath;
        const char* entryName;
        std::vector<std::string> named; // in the failure
    };
    const Case cases[] = {
        {"vostek-no-such-module.so", nullptr, kAnswerEntry, {"vostek-no-such-module.so"}},
        {"vostek-no-such-module.so", "/nonexistent/vostek-built.so", kAnswerEntry,
         {"vostek-no-such-module.so", "/nonexistent/vostek-built.so"}},
        {"vostek-test-answer.so", VOSTEK_TEST_MODULE, "VostekNoSuchEntry", {"has no VostekNoSuchEntry"}},
    };
    // With a built path given, the failure has to name both places: the bare file name and that
    // path.
    for (const Case& c : cases) {
        kit::os::Module module(c.fileName, c.builtPath, c.entryName);
        std::string failure;
        EXPECT_EQ(module.Entry(&failure), nullptr) << c.fileName;
        for (const std::string& name : c.named) {
            EXPECT_NE(failure.find(name), std::string::npos) << failure;
        }
        // Passes null for the failure text, so the reason is optional, and a lookup that failed
        // once still answers null.
        EXPECT_EQ(module.Entry(nullptr), nullptr) << "asked again";
    }
}

} // namespace
