/*
 * Keeps one unowned maker pointer and answers with the built-in default maker while it is null.
 */
#include "core/ObjectsBrowser.h"

namespace {
ObjectsBrowserMaker defaultMaker;
ObjectsBrowserMaker* installed = nullptr;
} // namespace

ObjectsBrowserMaker* ObjectsBrowserMaker::Instance() { return installed ? installed : &defaultMaker; }

void ObjectsBrowserMaker::Install(ObjectsBrowserMaker* maker) { installed = maker; }
