// A stand-in for duoscope_model_reader that fails in the way its request's
// suffix names, so the importer's side of the conversation can be checked
// against each: a crash, a limit, no answer, an answer that is no scene.
#include "model_import/reader_messages.h"
#include "model_import/scene_encoding.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The first descriptor after the three standard streams. The process that starts this program must
// have put its end of the socket there, since nothing here opens one.
constexpr int kViewerFd = 3;

// Sends bytes as they are, with no header added, so a mode can break the framing. MSG_NOSIGNAL
// turns a closed peer into an error return instead of a SIGPIPE, and that or a short write ends
// the process with 3.
void writeAll(const std::vector<unsigned char>& bytes) {
    if (::send(kViewerFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size()))
        std::_Exit(3);
}

// The well-formed way out, with a proper header. Its name hides the socket call inside this
// namespace, which is why writeAll spells out ::send.
void send(all::ReaderMessageKind kind, std::span<const unsigned char> payload) {
    if (!all::sendReaderMessage(kViewerFd, kind, payload))
        std::_Exit(3);
}

std::vector<unsigned char> receive(all::ReaderMessageKind& kind) {
    std::optional<all::ReaderMessage> message = all::receiveReaderMessage(kViewerFd);
    if (!message)
        std::_Exit(3);
    kind = message->kind;
    return std::move(message->payload);
}

void answer(const all::ReaderAnswer& answer) {
    send(all::ReaderMessageKind::Answer, all::encodeReaderAnswer(answer));
}

// The payload is the float's bytes in memory, so both ends must share its layout.
void progress() {
    const float done = 0.0f;
    send(all::ReaderMessageKind::Progress, {reinterpret_cast<const unsigned char*>(&done), sizeof done});
}

} // namespace

// Reads one request and takes its suffix as the mode. An unreadable request ends with 2, and a
// suffix not listed here ends with 0 and no answer.
int main() {
    all::ReaderMessageKind kind{};
    const std::vector<unsigned char> payload = receive(kind);
    const std::optional<all::ReaderRequest> request = all::decodeReaderRequest(payload);
    if (!request)
        return 2;
    const std::string& mode = request->suffix;
    if (mode == "abort") {
        std::abort();
    } else if (mode == "exit") {
        // Distinct from the 2 and 3 used for failed conversations, so the exit can be told apart
        // from those.
        std::_Exit(7);
    } else if (mode == "hang") {
        // One sign of life, then silence. pause() returns after a handled signal, hence the loop
        // around it.
        progress();
        for (;;)
            ::pause();
    } else if (mode == "spin") {
        // Processor time runs out faster on several threads than the time
        // to answer does.
        std::atomic<bool> forever{true};
        std::vector<std::thread> spinners;
        for (int i = 0; i < 8; ++i)
            spinners.emplace_back([&] {
                // The atomic load matters: the compiler may assume that a loop without side
                // effects ends, and could drop it.
                while (forever.load(std::memory_order_relaxed)) {
                }
            });
        for (std::thread& spinner : spinners)
            spinner.join();
    } else if (mode == "garbage") {
        writeAll(std::vector<unsigned char>(64, 0xff));
    } else if (mode == "huge") {
        std::vector<unsigned char> header;
        // Announces 2^62 bytes and sends none of them.
        all::appendReaderMessageHeader(header, all::ReaderMessageKind::Answer, 1ull << 62);
        writeAll(header);
    } else if (mode == "cut") {
        std::vector<unsigned char> header;
        all::appendReaderMessageHeader(header, all::ReaderMessageKind::Answer, 100);
        // Ten zero bytes follow a header that promises 100; then the process ends and the stream
        // stops.
        header.resize(header.size() + 10);
        writeAll(header);
    } else if (mode == "noscene") {
        const unsigned char junk[] = {'j', 'u', 'n', 'k'};
        all::ReaderAnswer reply;
        reply.scene = junk;
        answer(reply);
    } else if (mode == "wrongkind") {
        send(all::ReaderMessageKind::Request, {});
    } else if (mode == "badindex") {
        // A scene the strict reading passes and the importer's checks refuse.
        all::ImportedScene scene;
        all::ImportedPrimitive& p = scene.meshes.emplace_back().primitives.emplace_back();
        p.positions = {glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f)};
        // Three positions allow the indices 0 to 2, so the 9 names no vertex.
        p.indices = {0, 1, 9};
        scene.nodes.push_back({"n", -1, glm::mat4(1.0f), 0});
        std::vector<unsigned char> encoded;
        all::encodeImportedScene(scene, encoded);
        all::ReaderAnswer reply;
        reply.scene = encoded;
        reply.warnings = {"a warning from the reader"};
        answer(reply);
    } else if (mode == "outside") {
        // Asks for a file outside the model's folder and passes on the
        // viewer's reply as its refusal.
        const std::string reference = "../outside.png";
        send(all::ReaderMessageKind::ResourceWanted,
             {reinterpret_cast<const unsigned char*>(reference.data()), reference.size()});
        const std::vector<unsigned char> reply = receive(kind);
        std::vector<unsigned char> bytes;
        all::ReaderAnswer refusal;
        // The viewer's own error text passes through unchanged. A wrong kind, an undecodable reply
        // or an empty error is replaced by a byte count, so a file that was handed over cannot
        // look like a refusal.
        if (kind != all::ReaderMessageKind::Resource ||
            !all::decodeResourceReply(reply, bytes, refusal.error) || refusal.error.empty())
            refusal.error = "the viewer handed over " + std::to_string(bytes.size()) + " bytes";
        answer(refusal);
    }
    return 0;
}
