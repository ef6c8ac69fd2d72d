#pragma once
// What every host's printer shares: a job begins at its first write, its
// text gathers as the host's UTF-8 and is handed on a chunk at a time, and
// its first failure is kept and told when the job ends.  The host gives the
// job's start, where each chunk goes and its end.
#include <string>
#include <string_view>

namespace con {

class PrintJob {
public:
    virtual ~PrintJob() = default;
    // Adds bytes to the job, beginning one when none is open; false once
    // the job has failed.
    bool write(std::string_view bytes);
    // Adds text that is UTF-8 already (a UTF-8 book's own characters).
    bool write_utf8(std::string_view utf8);
    // Hands the rest over and ends the job: "" when it was taken, else what
    // failed.  No job open: "".
    std::string end_job();

protected:
    virtual bool begin_job() = 0;
    virtual bool hand_on(const std::string& text) = 0;
    // After the last chunk; may still set failure_.
    virtual void finish_job() = 0;
    // False once whatever takes the job has gone: nothing more is handed on.
    virtual bool taking() const { return true; }

    bool in_job_ = false;
    std::string failure_;   // the job's first failure

private:
    bool flush();
    bool open_for_text();

    std::string pending_;   // the job's text not yet handed on
};

}  // namespace con
