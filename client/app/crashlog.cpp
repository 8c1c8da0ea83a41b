/*
 * Keeps one log file per run and puts a report into it when the program ends through a fatal
 * error, an unhandled exception or a fatal signal. init() tries the roots in turn, stores one
 * descriptor for the log layer and a duplicate for banner and reports, prunes older files and then
 * installs the handlers. Ordinary fatal errors take a path that locks and allocates, while signals
 * take a separate one built on static storage and atomic copies of descriptors. take_layer_file()
 * has nothing to give until init() has succeeded.
 */
#include "client/app/crashlog.hpp"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "client/app/atomic_write.hpp"
#include "client/app/exe_dir.hpp"
#include "engine/app/fatal.hpp"
#include "engine/log/console.hpp"

namespace client::crashlog {
namespace {

// The panic handle is a second descriptor of the log file: the banner and the crash report write through it,
// the file log layer through the first one. Both share one file offset, so lines interleave in write order.
struct LockedFile {
  // Guards `file`, which init() replaces and other calls read or take.
  std::mutex lock;
  std::optional<shared::net::Descriptor> file;
};

// A function-local static is constructed on first use, so it is ready whichever code asks for it
// first.
LockedFile& panic_log() {
  static LockedFile file;
  return file;
}

LockedFile& layer_file() {
  static LockedFile file;
  return file;
}

// Signal handlers may not lock, so they write through a plain copy of the panic descriptor.
std::atomic<int> panic_fd{-1};
// Scratch file that lets a signal handler turn a backtrace into text without allocating.
std::atomic<int> backtrace_scratch_fd{-1};
// Set by the first fatal signal; a later one sees it and does not start a second report.
std::atomic<bool> signal_reported{false};

// Deeper stacks are cut to the innermost 128 frames.
constexpr int MAX_FRAMES = 128;
constexpr long MAX_UTC_OFFSET_SECONDS = 25 * 3600 + 59 * 60 + 59;

std::string format_time(const std::tm& time) {
  std::array<char, 64> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d_%H-%M-%S", &time);
  // strftime returns 0 when the text does not fit, and the array's content is then unspecified, so
  // an empty string reports the failure.
  if (length == 0) return {};
  return std::string(text.data(), length);
}

// Decodes each sequence by hand: the lead byte gives the length, and the following bytes add six
// bits each. Empty text passes.
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The mask keeps the payload bits of the lead byte: for length 2, 0x7F >> 2 is 0x1F, which
    // leaves five bits.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code point each length may carry, indexed by length. The bytes C0 80 decode to
    // 0, below 0x80, and are refused as an overlong form; surrogates and values above 0x10FFFF are
    // refused as well.
    constexpr std::array<uint32_t, 5> SMALLEST{0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Names of other shapes are the player's own files and never deleted.
bool is_log_name(std::string_view name, std::string_view prefix) {
  // The size test comes first so that name[prefix.size()] is a valid index. The underscore keeps a
  // longer word that merely begins with the prefix from matching.
  return name.size() >= prefix.size() + 1 && name.starts_with(prefix) && name[prefix.size()] == '_' &&
         name.ends_with(".log") && is_utf8(name);
}

// Claims a fresh file name: a second start within the same second gets "_2", "_3", ... rather than
// overwriting the first run's log.
std::optional<std::pair<shared::net::Descriptor, std::filesystem::path>> create_log_file(
    const std::filesystem::path& folder, std::string_view prefix, std::string_view stamp) {
  constexpr int MAX_SUFFIX = 1000;
  for (int suffix = 1; suffix <= MAX_SUFFIX; ++suffix) {
    const std::string name = suffix == 1 ? fmt::format("{}_{}.log", prefix, stamp)
                                         : fmt::format("{}_{}_{}.log", prefix, stamp, suffix);
    std::filesystem::path path = folder / name;
    // O_EXCL makes checking and creating one step, so two processes cannot both claim a name.
    // O_APPEND sends each write to the end of the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) return std::pair{shared::net::Descriptor(fd), std::move(path)};
    // Only a taken name is worth another suffix; any other error would repeat, so the caller moves
    // on to its next root.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::string demangled_frame(const char* line) {
  // glibc writes "binary(symbol+0x1f) [0x55...]"; the symbol reads better demangled.
  std::string text = line;
  const auto open = text.find('(');
  const auto plus = text.find('+', open == std::string::npos ? 0 : open);
  // A frame without a symbol, such as "app(+0x1f)", has the plus right after the parenthesis and
  // is returned as it is.
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
  const std::string mangled = text.substr(open + 1, plus - open - 1);
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
  // Plain C names do not demangle and keep their original text. On success,
  // "app(_ZN3foo3barEv+0x1f)" becomes "app(foo::bar()+0x1f)".
  if (status != 0 || !name) return text;
  return text.substr(0, open + 1) + name.get() + text.substr(plus);
}

std::string backtrace_text() {
  std::array<void*, MAX_FRAMES> frames{};
  const int count = ::backtrace(frames.data(), MAX_FRAMES);
  // backtrace_symbols returns one allocated block holding the array and its strings, so a single
  // free releases it all.
  const std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames.data(), count),
                                                             &std::free);
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += '\n';
    text += fmt::format("{:4}: ", i);
    // Without symbol text, for instance when memory is short, the raw address is still printed.
    text += symbols ? demangled_frame(symbols.get()[i]) : fmt::format("{}", frames[i]);
  }
  return text;
}

void write_report(std::string_view report) {
  LockedFile& log = panic_log();
  const std::lock_guard guard(log.lock);
  // A report that cannot be written has nowhere else to go.
  if (log.file) static_cast<void>(write_all(log.file->get(), report));
}

// Holds the hook that was in place before install_handlers(), so that report_fatal() can pass the
// error on to it.
engine::FatalHook& previous_hook() {
  static engine::FatalHook hook;
  return hook;
}

// The report is written before the earlier hook runs, so it is in the file even if that hook does
// not return.
void report_fatal(const engine::FatalError& error) {
  const std::string description = fmt::format("fatal error at {}:{}:{}\n{}", error.location.file_name(),
                                              error.location.line(), error.location.column(), error.message);
  write_report(crash_report(description, backtrace_text()));
  if (previous_hook()) previous_hook()(error);
}

void on_terminate() {
  std::string message = "terminate called";
  // terminate can also be called with no exception in flight, and then the plain message stands.
  // Rethrowing is how the exception's type and text are reached.
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& exception) {
      message += fmt::format(" after an exception: {}", exception.what());
    } catch (...) {
      message += " after an unknown exception";
    }
  }
  engine::fatal(message);
}

// Everything below runs inside a signal handler: no locks, no allocation, only async-signal-safe calls.
struct SignalBuffer {
  std::array<char, 64 * 1024> bytes{};
  std::size_t size = 0;
  // Text that does not fit is cut, so `size` never passes the end of the array.
  void add(const char* text, std::size_t length) {
    const std::size_t room = bytes.size() - size;
    const std::size_t taken = length < room ? length : room;
    std::memcpy(bytes.data() + size, text, taken);
    size += taken;
  }
  void add(const char* text) { add(text, std::strlen(text)); }
  void add_number(int value) {
    std::array<char, 16> digits{};
    std::size_t count = 0;
    auto rest = static_cast<unsigned>(value < 0 ? -value : value);
    // Digits come out lowest first and are added in reverse: 11 gives 1, then 1. The do loop makes
    // 0 print as one digit.
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0 && count < digits.size());
    if (value < 0) add("-");
    while (count > 0)
      add(&digits[--count], 1);
  }
};

// Static because the array alone is as large as the alternate stack the handler runs on.
SignalBuffer signal_buffer;

const char* signal_name(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "signal";
  }
}

constexpr std::array FATAL_SIGNALS{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void on_fatal_signal(int signal) {
  // A second fatal signal, from another thread or from the reporting itself, ends the process at
  // once. _exit skips exit handlers and static destructors, which could need a lock the
  // interrupted code holds.
  if (signal_reported.exchange(true)) ::_exit(engine::FATAL_EXIT_CODE);
  SignalBuffer& out = signal_buffer;
  out.size = 0;
  // Builds the same layout as crash_report(), which cannot be used here because it allocates; a
  // change to one belongs in the other.
  out.add("\n===== PANIC =====\n");
  const std::size_t description_start = out.size;
  out.add("fatal signal ");
  out.add_number(signal);
  out.add(" (");
  out.add(signal_name(signal));
  out.add(")");
  const std::size_t description_end = out.size;
  out.add("\n===== BACKTRACE =====\n");
  const std::size_t backtrace_start = out.size;
  std::array<void*, MAX_FRAMES> frames{};
  const int count = ::backtrace(frames.data(), MAX_FRAMES);
  const int scratch = backtrace_scratch_fd.load();
  // The scratch file is emptied, filled with the symbol lines and read back from offset 0. Where
  // there is no scratch file, the backtrace section stays empty.
  if (scratch >= 0 && ::ftruncate(scratch, 0) == 0) {
    ::backtrace_symbols_fd(frames.data(), count, scratch);
    // One byte is held back for the line break added after the backtrace.
    const ssize_t read = ::pread(scratch, out.bytes.data() + out.size, out.bytes.size() - out.size - 1, 0);
    if (read > 0) out.size += static_cast<std::size_t>(read);
    // The last frame's own line break is dropped, so the report ends with exactly one.
    if (out.size > backtrace_start && out.bytes[out.size - 1] == '\n') --out.size;
  }
  out.add("\n");
  // On the way out, a write that fails has nowhere to be reported.
  if (const int fd = panic_fd.load(); fd >= 0)
    static_cast<void>(write_all(fd, std::string_view(out.bytes.data(), out.size)));
  // The lines the cut-short frame held back come first, as they were logged before the crash; then the
  // description on the error stream too, as every fatal end prints it.
  engine::log::write_held_console_on_fatal_signal();
  out.bytes[description_end] = '\n';
  static_cast<void>(write_all(STDERR_FILENO, std::string_view(out.bytes.data() + description_start,
                                                              description_end + 1 - description_start)));
  ::_exit(engine::FATAL_EXIT_CODE);
}

void install_handlers() {
  // Installing twice would store report_fatal() as its own previous hook, and it would then call
  // itself without end.
  static std::once_flag installed;
  std::call_once(installed, [] {
    // The first backtrace loads the unwinder; doing it here keeps that out of a signal handler.
    std::array<void*, 4> warm_up{};
    ::backtrace(warm_up.data(), static_cast<int>(warm_up.size()));
#ifdef __linux__
    // A file in memory needs no folder and vanishes with the process.
    backtrace_scratch_fd = ::memfd_create("crash-backtrace", MFD_CLOEXEC);
#endif
    previous_hook() = engine::set_fatal_hook(report_fatal);
    std::set_terminate(on_terminate);
    // A stack of its own, so that a stack overflow on this thread is reported too.
    static std::array<char, 64 * 1024> signal_stack{};
    stack_t stack{};
    stack.ss_sp = signal_stack.data();
    stack.ss_size = signal_stack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action on entry, so the same signal cannot run the handler
    // again. SA_ONSTACK selects the stack registered above.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const int signal : FATAL_SIGNALS)
      ::sigaction(signal, &action, nullptr);
  });
}

}  // namespace

std::string time_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // An offset beyond 25:59:59 in either direction counts as unknown, and UTC is used.
  if (::localtime_r(&now, &local) != nullptr && std::labs(local.tm_gmtoff) <= MAX_UTC_OFFSET_SECONDS) {
    std::string stamp = format_time(local);
    return stamp.empty() ? "unknown" : stamp;
  }
  std::tm utc{};
  std::string stamp = ::gmtime_r(&now, &utc) != nullptr ? format_time(utc) : std::string();
  // If UTC fails too, the stamp is just "Z", so the file still gets a name.
  return stamp + "Z";
}

std::vector<std::filesystem::path> default_roots() {
  std::vector<std::filesystem::path> roots;
  if (auto exe = executable_dir(); !exe.empty()) roots.push_back(std::move(exe));
  std::error_code error;
  if (auto work = std::filesystem::current_path(error); !error) roots.push_back(std::move(work));
  // Added unconditionally, so the list is never empty.
  roots.emplace_back(".");
  return roots;
}

void prune_logs(const std::filesystem::path& folder, std::string_view prefix,
                const std::filesystem::path& keep) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  std::vector<std::filesystem::path> older;
  for (const auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(error)) {
    if (error) break;
    const std::filesystem::path& path = entries->path();
    // The current run's file is left out of the list, and the count below allows for it.
    if (path.filename() == keep.filename()) continue;
    if (is_log_name(path.filename().native(), prefix)) older.push_back(path);
  }
  // This also keeps the unsigned subtraction below from wrapping.
  if (older.size() < KEPT_LOGS) return;
  // The stamp runs from year down to second, so sorting by name puts older stamps first.
  std::sort(older.begin(), older.end());
  // With 25 older files the surplus is 25 - 24 = 1; the 24 that remain and the current file make
  // 25.
  const std::size_t surplus = older.size() - (KEPT_LOGS - 1);
  for (std::size_t i = 0; i < surplus; ++i)
    std::filesystem::remove(older[i], error);
}

std::string crash_report(std::string_view description, std::string_view backtrace) {
  return fmt::format("\n===== PANIC =====\n{}\n===== BACKTRACE =====\n{}\n", description, backtrace);
}

// A root that refuses the folder or the file is skipped without a message. The first success ends
// the search, and its path is returned.
shared::Result<std::filesystem::path> init(std::span<const std::filesystem::path> roots,
                                           std::string_view prefix, std::string_view stamp) {
  for (const auto& root : roots) {
    const std::filesystem::path folder = root / "logs";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) continue;
    auto created = create_log_file(folder, prefix, stamp);
    if (!created) continue;
    auto& [file, path] = *created;
    // A duplicate has its own lifetime, so closing the layer's descriptor leaves reports working.
    // If duplication fails, the log layer still gets its file, but banner and reports are dropped.
    shared::net::Descriptor clone(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
    {
      LockedFile& log = panic_log();
      const std::lock_guard guard(log.lock);
      // The new number is published before reset() closes the old descriptor, so a signal arriving
      // in between does not write to a closed one.
      panic_fd = clone ? clone.get() : -1;
      log.file.reset();
      if (clone) log.file = std::move(clone);
    }
    {
      LockedFile& log = layer_file();
      const std::lock_guard guard(log.lock);
      log.file = std::move(file);
    }
    prune_logs(folder, prefix, path);
    // Installed last, when the descriptors that reports are written to are in place.
    install_handlers();
    return path;
  }
  return shared::Failure{"no folder takes a log file"};
}

shared::Result<std::filesystem::path> init() {
  const auto roots = default_roots();
  return init(roots, GAME_LOG_PREFIX, time_stamp());
}

void banner(std::string_view text) {
  LockedFile& log = panic_log();
  const std::lock_guard guard(log.lock);
  if (!log.file) return;
  static_cast<void>(write_all(log.file->get(), fmt::format("{}\n", text)));  // dropped, as any log line
}

std::optional<shared::net::Descriptor> take_layer_file() {
  LockedFile& log = layer_file();
  const std::lock_guard guard(log.lock);
  // The exchange leaves the slot empty, whereas moving from the optional alone would leave it
  // engaged. Ownership passes to the caller, who closes the file by destroying the descriptor.
  return std::exchange(log.file, std::nullopt);
}

}  // namespace client::crashlog
