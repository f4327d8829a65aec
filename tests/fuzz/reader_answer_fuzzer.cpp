// What the viewer reads from its model reader program: the stream cut into
// messages, the answer, the scene in it, then the importer's checks, as a
// child fed a hostile file could send them.
#include "model_import/reader_messages.h"
#include "model_import/scene_encoding.h"
#include "model_import/scene_validation.h"
#include "model_import_fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const all::ImportLimits limits = fuzz::smallLimits().limits;
    all::ReaderMessageAssembler assembler(limits.maxDecodedImageBytes);
    // In two pieces, as a socket may deliver them.
    const std::size_t half = size / 2;
    assembler.feed({data, half});
    while (std::optional<all::ReaderMessage> message = assembler.next()) {
    }
    assembler.feed({data + half, size - half});
    while (std::optional<all::ReaderMessage> message = assembler.next()) {
        std::string fault;
        const std::optional<all::ReaderAnswer> answer = all::decodeReaderAnswer(message->payload, fault);
        if (!answer || !answer->error.empty())
            continue;
        if (std::optional<all::ImportedScene> scene = all::decodeImportedScene(answer->scene, limits, fault))
            (void)all::validateImportedScene(*scene, limits);
    }
    return 0;
}
