/*
 * Opens the simulator's end of the line, either as the master of a new pseudo-terminal or as a
 * serial device, and puts it in raw mode. Failures return false with a message that includes the
 * system's error text; descriptors already opened stay in the object until its destructor closes
 * them.
 */
#include "simline.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

QString systemError(const char* what) {
    return QStringLiteral("%1 : %2").arg(QString::fromUtf8(what),
                                         QString::fromLocal8Bit(std::strerror(errno)));
}

bool makeRaw(int fd, speed_t speed) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines, and CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    if (speed != 0) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Any other rate gives 0, on which makeRaw() leaves the terminal's speed as it is.
speed_t speedOf(int baud) {
    switch (baud) {
        case 300:
            return B300;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        default:
            return 0;
    }
}

}  // namespace

SimLine::~SimLine() {
    if (m_peerFd >= 0)
        ::close(m_peerFd);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SimLine::openPseudoTerminal(QString& error) {
    m_fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) {
        error = systemError("impossible de créer un pseudo-terminal");
        return false;
    }
    const char* name = ptsname(m_fd);
    if (!name) {
        error = systemError("impossible de nommer le pseudo-terminal");
        return false;
    }
    m_path = QString::fromLocal8Bit(name);
    m_peerFd = ::open(name, O_RDWR | O_NOCTTY);
    // Without raw mode the terminal would echo the simulator's own bytes back to it and hold input
    // until a line end. Speed 0 skips the rate, which has no meaning here.
    if (m_peerFd < 0 || !makeRaw(m_peerFd, 0)) {
        error = systemError("impossible de mettre le pseudo-terminal en mode brut");
        return false;
    }
    return true;
}

bool SimLine::openDevice(const QString& device, int baud, QString& error) {
    m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (m_fd < 0) {
        error = systemError(device.toLocal8Bit().constData());
        return false;
    }
    m_path = device;
    // A baud of 0 means no pacing, but a real device still needs a speed, so 9600 is used.
    if (!makeRaw(m_fd, speedOf(baud == 0 ? 9600 : baud))) {
        error = systemError("impossible de mettre le périphérique en mode brut");
        return false;
    }
    return true;
}
