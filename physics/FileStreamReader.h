#pragma once
// A reference-counted byte stream over a game File, read by the physics object-file
// loader. It does not own the file: the caller closes it through FileSystem.
class File;

class FileStreamReader {
public:
    explicit FileStreamReader(File* file);
    void AddReference() { ++references; }
    void RemoveReference();

    // True while it has a file that is not at its end.
    bool IsOk() const;
    // The bytes actually read.
    int Read(void* buffer, int count);

private:
    ~FileStreamReader() = default;
    File* file;
    int references = 1;
};
