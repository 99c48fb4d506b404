/*
 * Decodes HART frames by wrapping each one in HART-IP, UDP and IPv4 headers and piping the packets
 * as a capture stream into a tshark process. The first decoding call starts that process and sends
 * the capture header; later calls only append packet records to the same stream. Each packet is
 * expected to bring back one line with the full field list, from which the fields asked for are
 * picked by position. Process, pipes, unread output and packet clock therefore live in one session
 * shared by all calls.
 */
#include "support/HartIpCapture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testkit {

namespace {

using Bytes = FrameBytes;

// Network byte order, high byte first: 5094 becomes 0x13, 0xE6.
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
// Low byte first, to match the byte order of the magic number in the capture header: 41 becomes
// 0x29, 0, 0, 0.
void put32le(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

constexpr std::uint16_t kHartIpPort = 5094;
constexpr std::uint16_t kClientPort = 50000;

// One raw IPv4 packet: UDP carrying a HART-IP pass-through message.
Bytes hartIpPacket(const Bytes& frame, std::uint16_t sequence, bool response) {
    Bytes hartIp{1, static_cast<std::uint8_t>(response ? 1 : 0), 3, 0};  // version, type, pass-through
    put16(hartIp, sequence);
    // Each length field counts its own header too: a 5-byte frame gives 13 here, 21 for UDP and 41
    // for IP.
    put16(hartIp, static_cast<std::uint16_t>(8 + frame.size()));
    hartIp.insert(hartIp.end(), frame.begin(), frame.end());

    Bytes udp;
    put16(udp, response ? kHartIpPort : kClientPort);
    put16(udp, response ? kClientPort : kHartIpPort);
    put16(udp, static_cast<std::uint16_t>(8 + hartIp.size()));
    put16(udp, 0);  // no checksum
    udp.insert(udp.end(), hartIp.begin(), hartIp.end());

    Bytes ip{0x45, 0};
    put16(ip, static_cast<std::uint16_t>(20 + udp.size()));
    // The two zeros after protocol number 17 (UDP) are the checksum field, which must be zero
    // while the sum is taken.
    const Bytes rest{0, 1, 0, 0, 64, 17, 0, 0, 10, 0, 0, 2, 10, 0, 0, 1};
    ip.insert(ip.end(), rest.begin(), rest.end());
    // The checksum is the complement of the header's ten 16-bit words, added with carries folded
    // back into the low half. For the 41-byte packet the words add up to 0x993E, so 0x66 and 0xC1
    // are stored.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum += (ip[i] << 8) | ip[i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    ip[10] = static_cast<std::uint8_t>(~sum >> 8);
    ip[11] = static_cast<std::uint8_t>(~sum);
    ip.insert(ip.end(), udp.begin(), udp.end());
    return ip;
}

// Little-endian: the magic number, version 2.4, no time zone or accuracy, packets of up to 65535
// bytes, link type 101 (raw IP).
Bytes pcapHeader() {
    return {0xD4, 0xC3, 0xB2, 0xA1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 101, 0, 0, 0};
}

// The caller's `second` advances with each packet and carries over to the next call, so timestamps
// keep rising through the one stream. Captured and original length are equal because no packet is
// cut.
Bytes pcapRecords(const std::vector<Bytes>& packets, std::uint32_t& second) {
    Bytes records;
    for (const Bytes& p : packets) {
        put32le(records, second++);
        put32le(records, 0);
        put32le(records, static_cast<std::uint32_t>(p.size()));
        put32le(records, static_cast<std::uint32_t>(p.size()));
        records.insert(records.end(), p.begin(), p.end());
    }
    return records;
}

// Every field a test may ask for: one tshark reads them all for the whole test program, since
// its start (loading every dissector) takes far longer than decoding a few frames.
const QStringList kFields{"hart_ip.message_type",     "hart_ip.pt.delimiter",
                          "hart_ip.pt.short_addr",    "hart_ip.pt.long_address",
                          "hart_ip.pt.command",       "hart_ip.pt.length",
                          "hart_ip.pt.payload",       "hart_ip.pt.response_code",
                          "hart_ip.pt.device_status", "hart_ip.pt.rsp.message",
                          "hart_ip.pt.rsp.tag",       "hart_ip.pt.rsp.descriptor",
                          "hart_ip.pt.rsp.day",       "hart_ip.pt.rsp.month",
                          "hart_ip.pt.rsp.year",      "hart_ip.pt.rsp.expanded_device_type",
                          "hart_ip.pt.rsp.device_id", "hart_ip.pt.rsp.pv_loop_current",
                          "hart_ip.pt.rsp.pv_units",  "hart_ip.pt.rsp.pv",
                          "hart_ip.pt.rsp.sv_units",  "hart_ip.pt.rsp.sv",
                          "hart_ip.pt.rsp.tv_units",  "hart_ip.pt.rsp.tv",
                          "hart_ip.pt.rsp.qv"};

// tshark reading a capture from a pipe, one line of fields out for each packet in.
class TsharkSession {
public:
    // Closing the input pipe is what tells tshark that the capture has ended; waiting before that
    // could block forever.
    ~TsharkSession() {
        if (pid_ <= 0) return;
        ::close(in_);
        ::close(out_);
        ::waitpid(pid_, nullptr, 0);
    }

    bool installed() const { return !path_.isEmpty(); }
    QString error() const { return error_; }

    bool start() {
        // A started process is reused, and a failed start is not repeated. A missing tshark
        // records no error, so the next call searches for it again.
        if (pid_ > 0 || !error_.isEmpty()) return pid_ > 0;
        path_ = QStandardPaths::findExecutable("tshark");
        if (path_.isEmpty()) return false;
        // A tshark that stopped fails the test that wrote to it rather than ending the program.
        ::signal(SIGPIPE, SIG_IGN);
        // With -l tshark flushes its output after each packet. Without it, lines could sit in its
        // buffer while decode() waits for them.
        std::vector<std::string> args{path_.toStdString(), "-l", "-r", "-", "-T", "fields", "-E",
                                      "separator=|"};
        for (const QString& f : kFields) args.insert(args.end(), {"-e", f.toStdString()});
        std::vector<char*> argv;
        // These pointers refer to the strings in `args`, which must be complete by now and must
        // outlive the spawn.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int toChild[2], fromChild[2];
        // Close-on-exec keeps the parent's pipe ends out of the child. Had tshark inherited the
        // write end of its own input, it would never see the end of it. The copies made as
        // descriptors 0 and 1 stay open.
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return fail("no pipe for tshark");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, stderrFile_.toLocal8Bit().constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
        if (rc != 0) {
            pid_ = 0;
            return fail("tshark could not be started");
        }
        // The header goes out once per process; every later write holds packet records only.
        return write(pcapHeader());
    }

    bool decode(const std::vector<Bytes>& packets, std::vector<QStringList>& lines) {
        if (!write(pcapRecords(packets, second_))) return false;
        // Output arrives in arbitrary pieces, so complete lines are taken from `pending_` first
        // and a partial one stays there until more is read.
        while (lines.size() < packets.size()) {
            const auto newline = pending_.indexOf('\n');
            if (newline >= 0) {
                lines.push_back(QString::fromUtf8(pending_.left(newline)).split('|'));
                pending_.remove(0, newline + 1);
                continue;
            }
            pollfd p{out_, POLLIN, 0};
            char buffer[4096];
            // A minute without output, a read error and the end of the output all count as
            // failure.
            const ssize_t n = ::poll(&p, 1, 60000) > 0 ? ::read(out_, buffer, sizeof buffer) : -1;
            if (n <= 0) return fail("tshark failed");
            pending_.append(buffer, n);
        }
        return true;
    }

private:
    bool write(const Bytes& bytes) {
        // A pipe may accept only part of the bytes, so the rest is offered again.
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return fail("tshark stopped reading");
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool fail(const QString& what) {
        // tshark's own messages went to this file, so they can explain the failure.
        QFile f(stderrFile_);
        error_ = what + ": " + (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
        return false;
    }

    QString path_;
    QTemporaryDir dir_;
    // Initialised from `dir_`, which must stay declared above it.
    QString stderrFile_ = dir_.filePath("tshark.err");
    pid_t pid_ = 0;
    int in_ = -1;
    int out_ = -1;
    QByteArray pending_;
    QString error_;
    std::uint32_t second_ = 1700000000;
};

}  // namespace

FrameBytes BareHartFrame(const FrameBytes& sent) {
    std::size_t d = 0;
    while (d < sent.size() && sent[d] == 0xFF) ++d;
    if (d + 3 >= sent.size()) return {};
    const bool isLong = (sent[d] & 0x80) != 0;
    // The byte count follows the delimiter, an address of 5 bytes (long) or 1 (short), and the
    // command.
    const std::size_t countAt = d + (isLong ? 7 : 3);
    // The 2 covers the count byte and the check byte. A short poll with five preambles and one
    // trailing byte has its count of 0 at index 8, so the frame is bytes 5 to 9.
    const std::size_t end = std::min(sent.size(), countAt + sent[countAt] + 2);
    return {sent.begin() + static_cast<std::ptrdiff_t>(d), sent.begin() + static_cast<std::ptrdiff_t>(end)};
}

TsharkResult DecodeWithTshark(const std::vector<FrameBytes>& frames, bool response,
                              const QStringList& fields) {
    TsharkResult result;
    static TsharkSession session;
    if (!session.start()) {
        result.available = session.installed();
        result.error = session.error();
        return result;
    }
    result.available = true;
    // tshark's field list is fixed when it starts, so an unlisted field is refused before any
    // packet is sent.
    for (const QString& f : fields) {
        if (!kFields.contains(f)) {
            result.error = "field " + f + " is not among those the tshark session reads";
            return result;
        }
    }
    std::vector<Bytes> packets;
    std::uint16_t sequence = 1;
    for (const Bytes& f : frames) packets.push_back(hartIpPacket(f, sequence++, response));
    std::vector<QStringList> lines;
    if (!session.decode(packets, lines)) {
        result.error = session.error();
        return result;
    }
    for (const QStringList& values : lines) {
        TsharkRow row;
        // A field's index in `kFields` is also its column in the line; a missing column gives an
        // empty value.
        for (const QString& f : fields) row[f.section('.', -1)] = values.value(kFields.indexOf(f)).trimmed();
        result.rows.push_back(row);
    }
    return result;
}

}  // namespace testkit
