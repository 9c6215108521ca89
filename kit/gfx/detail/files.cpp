// The kit's files go through kit::io, so game names (aliases, archives) work here.
#include "kit/gfx/detail/files.h"

#include "kit/io/stream.h"

namespace kit::gfx::detail {

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
    std::unique_ptr<kit::io::Stream> stream = kit::io::OpenFileStream(name.c_str(), kit::io::kOpenRead);
    if (!stream) {
        return false;
    }
    bytes = kit::io::ReadRest(*stream);
    return true;
}

bool WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<kit::io::Stream> stream = kit::io::OpenFileStream(name.c_str(), kit::io::kOpenWrite);
    if (!stream) {
        return false;
    }
    bool ok = bytes.empty() || stream->Write(bytes.data(), bytes.size());
    return stream->Close() && ok;
}

} // namespace kit::gfx::detail
