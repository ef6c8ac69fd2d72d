#include "console/platform/print_job.h"

#include <cstddef>
#include <utility>

#include "console/screen/cp437.h"

namespace con {
namespace {

// Bytes gathered before they are handed on: a chapter of millions of lines
// must not cost a call a line.
constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

bool PrintJob::open_for_text() {
    if (!in_job_) {
        in_job_ = true;
        failure_.clear();
        if (!begin_job()) return false;
    }
    return failure_.empty() && taking();
}

bool PrintJob::write(std::string_view bytes) {
    if (!open_for_text()) return false;
    append_text_as_utf8(pending_, bytes);
    return pending_.size() < kChunk || flush();
}

bool PrintJob::write_utf8(std::string_view utf8) {
    if (!open_for_text()) return false;
    pending_ += utf8;
    return pending_.size() < kChunk || flush();
}

bool PrintJob::flush() {
    const bool ok = hand_on(pending_);
    pending_.clear();
    return ok;
}

std::string PrintJob::end_job() {
    if (!in_job_) return {};
    in_job_ = false;
    if (failure_.empty() && taking() && !pending_.empty()) flush();
    pending_.clear();
    finish_job();
    std::string why = std::move(failure_);
    failure_.clear();
    return why;
}

}  // namespace con
