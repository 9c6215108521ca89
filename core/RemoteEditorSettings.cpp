/*
 * Holds one unowned pointer, so an installed object must outlive its use here.
 */
#include "core/RemoteEditorSettings.h"

namespace {

Object* installed = nullptr;

} // namespace

namespace RemoteEditorSettings {

void Install(Object* settings) { installed = settings; }

Object* Get() { return installed; }

} // namespace RemoteEditorSettings
