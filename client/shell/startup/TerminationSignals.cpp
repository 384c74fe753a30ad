/*
 * Turns SIGTERM, SIGINT and SIGHUP into a callback on the event loop. The handler only writes one
 * byte to a non-blocking pipe, and a QSocketNotifier on the pipe's read end drains it and calls
 * onSignal. The pipe sits at file scope because the signal handler cannot reach the object. When
 * pipe2 fails, no handler is installed and installed() reports false.
 */
#include "client/shell/startup/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace shell {

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int) {
    const int saved = errno;
    const char c = 1;
    // The write end is non-blocking, so a full pipe drops the byte instead of blocking; several
    // signals can fold into one callback.
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &c, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char buf[16];
        // Reads until the non-blocking pipe is empty, so one callback answers every byte queued so
        // far.
        while (read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        if (onSignal_)
            onSignal_();
    });
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    // The default handlers come back before the pipe is closed, so a late signal cannot write to a
    // closed descriptor.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    notifier_.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
}

}  // namespace shell
