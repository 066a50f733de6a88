/*
 * Runs one ngircd process for a test, by way of a bash launcher script and a control socket on
 * 127.0.0.1. A start picks a port, writes a configuration into a fresh temporary folder, launches
 * the script, waits for it to connect back and report, then tries the port until a connection
 * succeeds. The open control socket marks the server as running. Failures in these steps record
 * their reason with the log, clean up and return false.
 */
#include "support/ngircd_server.h"

#include "support/loopback.h"
#include "support/patience.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <system_error>

namespace test_support {

namespace {

using namespace std::chrono_literals;

constexpr auto launch_timeout = patience;
constexpr auto stop_timeout = patience;

std::filesystem::path new_folder()
{
    // The process id keeps test processes apart, and the counter keeps servers of one process
    // apart even when two are made in the same tick.
    static std::atomic<unsigned> counter{0};
    std::error_code ignored;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ignored);
    return base / ("qm-ngircd-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "-" +
                   std::to_string(counter++));
}

std::wstring quoted(const std::string& text)
{
    return L"\"" + std::wstring(text.begin(), text.end()) + L"\"";
}

}  // namespace

ngircd_server::ngircd_server() : ngircd_server(ngircd_config{}) {}

ngircd_server::ngircd_server(ngircd_config config) : config_(std::move(config)) {}

ngircd_server::~ngircd_server()
{
    stop();
}

bool ngircd_server::fail(std::string reason)
{
    failure_ = std::move(reason);
    // The log has to be read before stop(), which deletes the folder it lies in.
    const std::string output = log();
    if (!output.empty()) failure_ += "\nngircd log:\n" + output;
    stop();
    return false;
}

std::string ngircd_server::log() const
{
    // A file that cannot be opened gives an empty string, which fail() takes to mean there is no
    // log to add.
    std::ifstream in(folder_ / "ngircd.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ngircd_server::write_config() const
{
    std::ofstream out(folder_ / "ngircd.conf", std::ios::binary);
    out << "[Global]\n"
        << "\tName = " << config_.server_name << "\n"
        << "\tInfo = Quillmere test server\n"
        << "\tAdminInfo1 = Quillmere tests\n"
        << "\tAdminInfo2 = 127.0.0.1\n"
        << "\tAdminEMail = tests@quillmere.test\n"
        << "\tListen = 127.0.0.1\n"
        << "\tPorts = " << port_ << "\n"
        << "\tMotdPhrase = " << config_.motd << "\n"
        << config_.extra_global << "\n"
        << "[Limits]\n"
        << "\tMaxConnectionsIP = 0\n"
        << "\tMaxNickLength = " << config_.max_nick_length << "\n"
        << "\tMaxPenaltyTime = 0\n"
        << "\tPingTimeout = 120\n"
        << "\tPongTimeout = 20\n"
        << config_.extra_limits << "\n"
        << "[Options]\n"
        << "\tDNS = no\n"
        << "\tIdent = no\n"
        << "\tPAM = no\n"
        << "\tConnectIPv6 = no\n"
        << "\tIncludeDir = " << unix_path(folder_ / "conf.d") << "\n"
        << "\tOperCanUseMode = yes\n"
        << config_.extra_options << "\n"
        << "[Operator]\n"
        << "\tName = " << config_.oper_name << "\n"
        << "\tPassword = " << config_.oper_password << "\n";
    // Flushing brings a write error to light here, and hands the whole text to the system before
    // the launcher starts.
    return static_cast<bool>(out.flush());
}

bool ngircd_server::start()
{
    stop();
    failure_.clear();
    if (!winsock_.started()) return fail("the socket layer did not start");

    port_ = free_loopback_port();
    if (port_ == 0) return fail("no free port on 127.0.0.1");
    return start_on_port();
}

// The configuration is taken by value, so a caller may pass this object's own config(). Only
// start() picks a port, so a zero port_ means there is none to come back on.
bool ngircd_server::restart(ngircd_config config)
{
    stop();
    failure_.clear();
    config_ = std::move(config);
    if (port_ == 0) return fail("restarted before it ever started");
    return start_on_port();
}

bool ngircd_server::start_on_port()
{
    folder_ = new_folder();
    std::error_code error;
    std::filesystem::create_directories(folder_ / "conf.d", error);
    if (error) return fail("cannot create " + folder_.string() + ": " + error.message());
    if (unix_path(folder_).empty()) return fail("not running under Wine: no Linux path for " + folder_.string());
    if (!write_config()) return fail("cannot write the ngircd configuration");

    std::uint16_t control_port = 0;
    // Has to listen before the launch, because the launcher is given this port to call back on.
    const socket_handle control_listener = listen_loopback(control_port, 1);
    if (!control_listener) return fail("cannot listen for the launcher");
    if (!launch(control_port)) return false;

    control_ = accept_within(control_listener.get(), launch_timeout);
    if (!control_) return fail("the ngircd launcher did not call back");
    std::string pending, line;
    // rfind from position 0 tests the prefix only: "started 42" passes, "not started 42" does not.
    if (!read_line(control_.get(), pending, line, launch_timeout) || line.rfind("started ", 0) != 0)
        return fail("the ngircd launcher did not start ngircd");
    return wait_until_accepting();
}

bool ngircd_server::launch(std::uint16_t control_port)
{
    const std::filesystem::path bash = windows_path("/bin/bash");
    if (bash.empty()) return fail("no Windows path for /bin/bash");

    std::wstring command = L"/bin/bash " + quoted(QM_TEST_SUPPORT_DIR "/ngircd_launcher.sh") + L" " +
                           std::to_wstring(control_port) + L" " + quoted(unix_path(folder_ / "ngircd.conf")) + L" " +
                           quoted(unix_path(folder_ / "ngircd.log"));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    // The program is named by its Windows path, while the configuration and log are passed as
    // Linux paths.
    if (!CreateProcessW(bash.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return fail("cannot start the ngircd launcher (error " + std::to_string(GetLastError()) + ")");
    // Wine gives no usable handles for a Linux process; the control socket stands in for them.
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return true;
}

bool ngircd_server::wait_until_accepting()
{
    const auto deadline = std::chrono::steady_clock::now() + launch_timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (connect_loopback(port_)) return true;
        // With the start report already read, the control socket turns readable when the launcher
        // writes again or closes it, which is taken as ngircd's exit. The 50 ms wait also spaces
        // out the connection attempts.
        if (wait_readable(control_.get(), 50ms)) return fail("ngircd exited at start");
    }
    return fail("ngircd did not accept connections on port " + std::to_string(port_));
}

void ngircd_server::stop()
{
    if (control_) {
        // The launcher kills ngircd on "stop" (or when this socket closes) and
        // answers once ngircd is gone.
        std::string pending, line;
        // If the send fails there is no answer to wait for, and closing the socket is the signal
        // that remains. The folder goes last, after the wait for the server that logs into it.
        if (send_all(control_.get(), "stop\n")) read_line(control_.get(), pending, line, stop_timeout);
        control_.reset();
    }
    remove_folder();
}

void ngircd_server::remove_folder()
{
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
}

}  // namespace test_support
