/*
 * Lends the physics loader a File it does not own: a missing file or a failed read gives 0 bytes,
 * never a negative count.
 */
#include "physics/FileStreamReader.h"

#include "core/File.h"

FileStreamReader::FileStreamReader(File* streamFile) : file(streamFile) {}

void FileStreamReader::RemoveReference() {
    if (--references == 0) {
        delete this;
    }
}

bool FileStreamReader::IsOk() const { return file && !file->Eof(); }

int FileStreamReader::Read(void* buffer, int count) {
    if (!file || count <= 0) {
        return 0;
    }
    int read = file->Read(buffer, count);
    return read > 0 ? read : 0;
}
