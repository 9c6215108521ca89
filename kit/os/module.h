#pragma once
// kit::os::Module: one of the program's own modules (a shared library in the run folder
// beside the program), opened with its libraries kept local on a thread of its own. A
// large library such as FFmpeg pulls ~120 shared libraries into a process: linked into
// the program they would be mapped and relocated at every start, and every later dlopen
// (the GL driver's LLVM) would look its symbols up across them. Behind a module they load
// only for the program that needs them, beside its other start-up work.
#include <future>
#include <mutex>
#include <string>

namespace kit::os {

class Module {
public:
    // `fileName` is looked for beside the program first, then at `builtPath` (where the
    // build put it; null for none). `entryName` names the module's one C entry point.
    Module(const char* fileName, const char* builtPath, const char* entryName);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Starts the loading on a thread of its own; once, later calls do nothing.
    void Preload();
    // The entry point, waiting for the loading (started here when nothing preloaded);
    // null with the reason in `*failure`: every place tried and what each answered.
    void* Entry(std::string* failure);

private:
    struct Loaded {
        void* entry = nullptr;
        std::string failure; // why there is no entry
    };
    Loaded Load() const;

    const char* fileName;
    const char* builtPath;
    const char* entryName;
    std::once_flag started;
    std::shared_future<Loaded> loading;
};

} // namespace kit::os
