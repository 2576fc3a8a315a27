/*
 * Starts the tool as a Windows child process and collects its exit code, standard output and
 * standard error. RunTool first refuses the options this platform lacks, then opens the output
 * handles; RunToEnd builds the command line, creates the process, calls on_start and waits up to
 * the time limit. Captured output goes through temporary files rather than pipes, so it need not
 * be drained while the tool runs. The runner's handles to those files must be closed before the
 * files are removed, which the inner block in RunTool sees to.
 */
#include <windows.h>
#include <winioctl.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

#include "process_runner.h"
#include "support/files.h"
#include "tallowmere/platform/scoped_handle_win32.h"

namespace e2e {
namespace {

using Handle = tallowmere::win32::KernelHandle;

// Handles the tool inherits; everything else of the runner stays its own.
SECURITY_ATTRIBUTES Inheritable() {
  SECURITY_ATTRIBUTES attributes = {};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  return attributes;
}

Handle OpenInheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES attributes = Inheritable();
  // Without FILE_SHARE_DELETE the file cannot be removed while this handle, or the copy the tool
  // inherits, is still open.
  Handle file(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid())
    throw std::runtime_error("cannot open " + path.string());
  return file;
}

// A pipe whose read end is closed before the tool starts: every write to it fails.
Handle BrokenPipe() {
  SECURITY_ATTRIBUTES attributes = Inheritable();
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &attributes, 0))
    throw std::runtime_error("CreatePipe");
  ::CloseHandle(read_end);
  return Handle(write_end);
}

Handle StandardOutput(const RunOptions& options, const std::filesystem::path& out_path) {
  switch (options.stdout_mode) {
    case StdoutMode::kFile:
      return OpenInheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS);
    case StdoutMode::kClosed:
      // An empty handle stands for no output; RunTool turns it into INVALID_HANDLE_VALUE.
      return Handle();
    case StdoutMode::kBrokenPipe:
      return BrokenPipe();
    case StdoutMode::kNullDevice:
      return OpenInheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
    case StdoutMode::kHeldPipe:
      // Leads to the throw below, though RunTool has refused this mode before it gets here.
      break;
  }
  throw std::logic_error("unknown stdout mode");
}

// The tool's path as Windows sees it. A path built in by a cross build under
// Wine is a Unix one; Wine's own converter maps it onto a drive.
std::wstring WindowsPath(const std::filesystem::path& tool) {
  const std::string path = tool.string();
  // Only a leading slash marks a Unix path: /build/tool.exe is converted, C:\build\tool.exe is
  // returned as it is.
  if (path.empty() || path[0] != '/')
    return tool.wstring();
  using ToDos = WCHAR*(CDECL*)(const char*);
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  // Looked up at run time because real Windows does not export it; a null result there becomes the
  // error below.
  const auto to_dos = reinterpret_cast<ToDos>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_dos_file_name")));
  if (to_dos == nullptr)
    throw std::runtime_error("a Unix tool path needs Wine: " + path);
  WCHAR* dos = to_dos(path.c_str());
  if (dos == nullptr)
    throw std::runtime_error("Wine cannot map " + path);
  // Copied before the converter's buffer, which belongs to the process heap, is freed.
  const std::wstring converted(dos);
  ::HeapFree(::GetProcessHeap(), 0, dos);
  return converted;
}

// The tests spell every argument in UTF-8; the tool is handed UTF-16, as a
// shell hands it any name.
std::wstring FromUtf8(const std::string& text) {
  // MultiByteToWideChar fails on a size of zero, so empty text is answered here.
  if (text.empty())
    return {};
  const int size = static_cast<int>(text.size());
  // This call only measures. The size is passed explicitly, so no terminator is counted: the two
  // bytes of a UTF-8 é give a length of 1.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::wstring CommandLine(const std::wstring& tool, const RunOptions& options) {
  std::wstring line = L"\"" + tool + L"\"";
  // No space is put in between, so raw_arguments must begin with its own.
  if (options.raw_arguments)
    return line + FromUtf8(*options.raw_arguments);
  // The quotes keep empty arguments and those with spaces whole: a b and an empty one add "a b" ""
  // to the line. Nothing inside an argument is escaped.
  for (const std::string& arg : options.args)
    line += L" \"" + FromUtf8(arg) + L"\"";
  return line;
}

// The tool's exit code; nothing when it was still running after the time
// limit, and was ended.
std::optional<DWORD> RunToEnd(const RunOptions& options, HANDLE std_output, HANDLE std_error) {
  SECURITY_ATTRIBUTES attributes = Inheritable();
  // Reading from NUL gives end of file at once, so the tool cannot wait for input from the test's
  // console.
  const Handle std_input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &attributes, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = std_input.get();
  startup.hStdOutput = std_output;
  startup.hStdError = std_error;

  const std::wstring tool = WindowsPath(options.tool);
  // Not const: CreateProcessW may write into the command line it is given.
  std::wstring command_line = CommandLine(tool, options);
  const std::wstring cwd = options.cwd.wstring();
  PROCESS_INFORMATION process = {};
  // Passing TRUE lets the tool inherit the three standard handles, as STARTF_USESTDHANDLES
  // requires. The program is named apart from the command line, so no search path is consulted. An
  // empty cwd leaves the tool in the runner's current folder.
  if (!::CreateProcessW(tool.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &startup, &process))
    throw std::runtime_error("CreateProcessW failed for " + options.tool.string() + ": error " +
                             std::to_string(::GetLastError()));
  const Handle process_handle(process.hProcess);
  const Handle thread_handle(process.hThread);
  if (options.on_start)
    options.on_start(static_cast<long>(process.dwProcessId));
  // The wait starts only after on_start has returned, so time spent there does not count. The
  // default of 120 s becomes 120000 ms.
  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(options.time_limit);
  // TerminateProcess only asks for the end; the second wait makes sure the process is gone before
  // the caller reads and removes its files.
  if (::WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    return std::nullopt;
  }
  DWORD exit_code = 0;
  ::GetExitCodeProcess(process.hProcess, &exit_code);
  return exit_code;
}

}  // namespace

ToolRun RunTool(const RunOptions& options) {
  // Windows has no per-process file size limit; a test that needs one must
  // skip here rather than pass without it.
  if (options.file_size_limit > 0)
    throw std::logic_error("file_size_limit is not available on Windows");
  if (options.memory_limit > 0)
    throw std::logic_error("memory_limit is not available on Windows");
  if (options.data_limit > 0 || !options.control_group.empty())
    throw std::logic_error("data_limit and control_group are not available on Windows");
  if (options.stdout_mode == StdoutMode::kHeldPipe)
    throw std::logic_error("kHeldPipe is not available on Windows");
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  // The process id keeps test programs running side by side apart. Later runs in one process reuse
  // the names, and CREATE_ALWAYS empties what is there.
  const std::string stem = "tallowmere-e2e-" + std::to_string(::GetCurrentProcessId());
  const std::filesystem::path out_path = dir / (stem + ".out");
  const std::filesystem::path err_path = dir / (stem + ".err");

  ToolRun run;
  {
    Handle std_output = StandardOutput(options, out_path);
    const Handle std_error = OpenInheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
    const std::optional<DWORD> exit_code = RunToEnd(
        options, std_output.valid() ? std_output.get() : INVALID_HANDLE_VALUE, std_error.get());
    run.timed_out = !exit_code;
    // A tool can itself exit with 0xFFFFFFFF, which also becomes -1; timed_out tells the two
    // apart.
    run.exit_code = exit_code ? static_cast<int>(*exit_code) : -1;
  }
  if (options.stdout_mode == StdoutMode::kFile)
    run.out = test_support::ReadFile(out_path);
  run.err = test_support::ReadFile(err_path);
  // With an error_code a removal that fails does not throw, so the run's result still reaches the
  // test.
  std::error_code ignored;
  std::filesystem::remove(out_path, ignored);
  std::filesystem::remove(err_path, ignored);
  return run;
}

bool MakeSparseFile(const std::filesystem::path& path, std::uint64_t size) {
  const Handle owned(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!owned.valid())
    return false;
  const HANDLE file = owned.get();
  // The file is marked sparse before it grows, so that extending it need not allocate the whole
  // size. The outcome is not checked: success depends on the two calls that set the length.
  DWORD ignored = 0;
  ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

char Separator() {
  return '\\';
}
bool IsWindows() {
  return true;
}
bool ToolIsEmulated() {
  return false;  // Wine runs the tests and the tool alike
}

}  // namespace e2e
