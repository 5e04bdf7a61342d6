#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qv::cli {

// While it lives, what the core prints as diagnostics on standard output (link, web, download)
// goes to standard error under --verbose and nowhere otherwise: standard output carries the
// result alone. Print results only after it has ended.
class DiagnosticsToStderr
{
public:
    explicit DiagnosticsToStderr(bool verbose)
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        const int target = verbose ? STDERR_FILENO : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && target >= 0)
            ::dup2(target, STDOUT_FILENO);
        if (target >= 0 && target != STDERR_FILENO)
            ::close(target);
    }
    ~DiagnosticsToStderr()
    {
        std::fflush(stdout);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
        }
    }
    DiagnosticsToStderr(const DiagnosticsToStderr &) = delete;
    DiagnosticsToStderr &operator=(const DiagnosticsToStderr &) = delete;

private:
    int m_saved = -1;
};

} // namespace qv::cli
