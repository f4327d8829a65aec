/*
 * Gives the stages of one import a common way to stop, report and spend budgets. A file reference
 * passes through readResource, which refuses anything with a scheme, gets the bytes from the
 * installed source or else the model's folder, and charges them to a running total. Decoded images
 * are charged to a separate total by reserveImageBytes. The totals and the warnings are plain
 * members without a lock, so the calls that change them must not overlap.
 */
#include "model_import/import_context.h"

#include "common/user_file.h"

#include <cctype>

namespace all {

namespace {

// "http://x", "file:///etc": a reference with a scheme names no file of the
// model's folder.
bool hasScheme(std::string_view reference) {
    const std::size_t colon = reference.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    // A drive letter passes as a scheme too: in "C:/a.png" the colon is at 1 and 'C' is a letter,
    // so readResource refuses it.
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(reference[i]);
        if (!std::isalpha(c) && !(i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

// `prefix` must be in lower case, since just `text` is lowered.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string shortened(std::string_view reference) {
    constexpr std::size_t kShown = 60;
    return reference.size() <= kShown ? std::string(reference)
                                      : std::string(reference.substr(0, kShown)) + "...";
}

} // namespace

bool ImportContext::cancelRequested() const {
    return m_options.cancel && m_options.cancel->load(std::memory_order_relaxed);
}

void ImportContext::pollCancel() const {
    if (cancelRequested())
        throw ImportCancelled();
}

void ImportContext::progress(float done) const {
    if (m_options.progress)
        m_options.progress(done);
}

void ImportContext::warn(std::string line) {
    // A broken file can produce one warning per face; the first ones say it.
    constexpr std::size_t kMaxWarnings = 20;
    if (m_warnings.size() < kMaxWarnings)
        m_warnings.push_back(std::move(line));
}

std::vector<unsigned char> ImportContext::readResource(std::string_view reference, std::string& error) {
    if (cancelRequested()) {
        error = "cancelled";
        return {};
    }
    if (startsWithNoCase(reference, "data:")) {
        // The readers decode "data:" URIs written exactly so themselves; any
        // other spelling is no file either.
        error = shortened(reference) + ": not a data URI the model may use (\"data:\" in lower case, base64)";
        return {};
    }
    if (hasScheme(reference)) {
        error = shortened(reference) + ": a URL, outside the model's folder";
        return {};
    }
    std::vector<unsigned char> bytes;
    if (m_resourceSource) {
        bytes = m_resourceSource(reference, error);
        // An empty file is no failure, so the error text decides and not the bytes. `error` must
        // be empty on entry: it is not cleared here.
        if (!error.empty())
            return {};
    } else {
        if (m_folder.empty()) {
            error = shortened(reference) + ": outside the model's folder (the model has no folder)";
            return {};
        }
        UserFileResult read = readUserFileInside(m_folder, reference, UserFileKind::ModelResource);
        if (!read) {
            error = read.error;
            return {};
        }
        bytes = std::move(read.file->bytes);
    }
    // The charge stays when the file is refused, so once the limit is passed later files are
    // refused as well. A file read twice counts twice.
    m_resourceBytes += bytes.size();
    if (m_resourceBytes > m_options.limits.maxResourceBytes) {
        error = shortened(reference) + ": the files the model names exceed " +
                std::to_string(m_options.limits.maxResourceBytes >> 20) + " MB together";
        return {};
    }
    return bytes;
}

bool ImportContext::reserveImageBytes(std::uint64_t bytes) {
    // The subtraction cannot wrap, because m_imageBytes never passes the limit. With a limit of
    // 1024 and 1000 spent, 24 fits and 25 does not.
    if (bytes > m_options.limits.maxDecodedImageBytes - m_imageBytes)
        return false;
    m_imageBytes += bytes;
    return true;
}

} // namespace all
