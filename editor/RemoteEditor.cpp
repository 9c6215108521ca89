#include "editor/RemoteEditor.h"

#include "core/Serializer.h"

void RemoteEditor::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("RemoteEditor", name);
    serializer.EndSection();
}
