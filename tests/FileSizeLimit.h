// Limits the size of every file this process writes, as a full disk or a quota would, until
// lifted or destroyed. A write past the limit fails (or goes in part) instead of killing the
// process.
#pragma once

#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t ABytes) {
        FPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FPrevious);
        rlimit limit = FPrevious;
        limit.rlim_cur = ABytes;
        FSet = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit() { Lift(); }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    bool Set() const { return FSet; }
    void Lift() {
        if (!FSet)
            return;
        ::setrlimit(RLIMIT_FSIZE, &FPrevious);
        std::signal(SIGXFSZ, FPreviousHandler);
        FSet = false;
    }

private:
    rlimit FPrevious{};
    void (*FPreviousHandler)(int) = SIG_DFL;
    bool FSet = false;
};
