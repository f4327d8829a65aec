// duoscope_model_reader: reads one model of assimp's formats for the viewer
// that started it, so that a fault in assimp ends this process and not the
// viewer. It speaks only over descriptor 3: the request (suffix, limits, the
// model's bytes) comes in, requests for the files the model names go out and
// their bytes come back, and the answer (the scene or the reason there is
// none, with the warnings) goes out last.
#include "model_import/assimp_reader.h"
#include "model_import/import_context.h"
#include "model_import/reader_messages.h"
#include "model_import/scene_encoding.h"

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kViewerFd = 3;

// The viewer is gone: nobody waits for the answer.
[[noreturn]] void viewerGone() {
    std::_Exit(3);
}

void send(all::ReaderMessageKind kind, std::span<const unsigned char> payload) {
    if (!all::sendReaderMessage(kViewerFd, kind, payload))
        viewerGone();
}

all::ReaderMessage receive() {
    std::optional<all::ReaderMessage> message = all::receiveReaderMessage(kViewerFd);
    if (!message)
        viewerGone();
    return std::move(*message);
}

} // namespace

int main(int argc, char** argv) {
    // Ends with the viewer; one that ended before this line is no longer
    // the parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 2 || std::to_string(::getppid()) != argv[1])
        return 2;

    const all::ReaderMessage requestMessage = receive();
    const std::optional<all::ReaderRequest> request = requestMessage.kind == all::ReaderMessageKind::Request
                                                          ? all::decodeReaderRequest(requestMessage.payload)
                                                          : std::nullopt;
    if (!request)
        return 2;

    all::ImportOptions options;
    options.limits = request->limits;
    options.progress = [](float done) {
        send(all::ReaderMessageKind::Progress, {reinterpret_cast<const unsigned char*>(&done), sizeof done});
    };
    all::ImportContext context(options, {});
    context.setResourceSource([](std::string_view reference, std::string& error) {
        send(all::ReaderMessageKind::ResourceWanted,
             {reinterpret_cast<const unsigned char*>(reference.data()), reference.size()});
        const all::ReaderMessage reply = receive();
        std::vector<unsigned char> bytes;
        if (reply.kind != all::ReaderMessageKind::Resource ||
            !all::decodeResourceReply(reply.payload, bytes, error))
            std::_Exit(2);
        return bytes;
    });

    all::ReaderAnswer answer;
    std::vector<unsigned char> encoded;
    try {
        context.progress(0.0f);
        const all::ImportedScene scene = all::readWithAssimp(request->model, request->suffix, context);
        all::encodeImportedScene(scene, encoded);
        answer.scene = encoded;
    } catch (const all::ImportError& error) {
        answer.error = error.what();
    } catch (const std::bad_alloc&) {
        answer.error = "not enough memory to read the file (its reader may use " +
                       std::to_string(request->limits.maxReaderMemoryBytes >> 20) + " MB)";
    } catch (const std::exception& error) {
        answer.error = std::string("the file does not read: ") + error.what();
    }
    answer.warnings = context.takeWarnings();
    send(all::ReaderMessageKind::Answer, all::encodeReaderAnswer(answer));
    return 0;
}
