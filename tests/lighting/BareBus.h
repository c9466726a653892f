// A private D-Bus daemon with no service folders: nothing on it can be started by activation, so it stands for a
// session without a desktop portal. Ended with the object.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace keltrane::testing {

class BareBus {
 public:
  BareBus() {
    char folder[] = "/tmp/keltrane-barebus.XXXXXX";
    if (!mkdtemp(folder)) return;
    m_folder = folder;
    const std::string config = m_folder + "/bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << m_folder
                          << "/bus</listen><auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                             "<allow own=\"*\"/></policy>"
                             "</busconfig>\n";
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      const std::string print = "--print-address=" + std::to_string(fds[1]);
      const std::string file = "--config-file=" + config;
      execlp("dbus-daemon", "dbus-daemon", file.c_str(), "--nofork", print.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') m_address += c;
    close(fds[0]);
  }
  ~BareBus() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    if (!m_folder.empty()) {
      unlink((m_folder + "/bus.conf").c_str());
      unlink((m_folder + "/bus").c_str());
      rmdir(m_folder.c_str());
    }
  }
  BareBus(const BareBus&) = delete;
  BareBus& operator=(const BareBus&) = delete;
  // Empty when the daemon did not start.
  const std::string& Address() const { return m_address; }

 private:
  pid_t m_pid = -1;
  std::string m_folder;
  std::string m_address;
};

}  // namespace keltrane::testing
