// Any bytes as a settings file: loading and writing back must settle after one round, leave
// nothing behind, and keep a value written in the first round.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QByteArray>
#include <QString>

#include "runtime/ini_file.h"

namespace {

std::string& Dir() {
  static std::string dir;
  return dir;
}

std::string FilePath() {
  return Dir() + "/settings.ini";
}

void RemoveDir() {
  unlink(FilePath().c_str());
  rmdir(Dir().c_str());
}

void MakeDir() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/fuzz_ini_file.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) abort();
  Dir() = pattern;
  std::atexit(RemoveDir);
}

void WriteFile(const uint8_t* data, size_t size) {
  const int fd = open(FilePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) abort();
    done += static_cast<size_t>(n);
  }
  close(fd);
}

QByteArray ReadFile() {
  QByteArray bytes;
  const int fd = open(FilePath().c_str(), O_RDONLY);
  if (fd < 0) abort();
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(fd);
  return bytes;
}

// A temporary file left beside the settings file would be a leak on every run of the program.
void ExpectOnlyTheSettingsFile() {
  DIR* dir = opendir(Dir().c_str());
  if (dir == nullptr) abort();
  int entries = 0;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (std::strcmp(entry->d_name, "settings.ini") != 0) abort();
    ++entries;
  }
  closedir(dir);
  if (entries != 1) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Dir().empty()) MakeDir();
  const QString path = QString::fromStdString(FilePath());
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const int value = static_cast<int>(static_cast<uint32_t>(size) * 2654435761u);

  WriteFile(data, size);
  {
    TIniFile ini(path);
    for (const char* key : {"X", "Y", "W", "H"}) ini.ReadInteger("Form", key, 0);
    ini.WriteInteger("Form", "X", value);
    ini.UpdateFile();
  }
  ExpectOnlyTheSettingsFile();
  const QByteArray first = ReadFile();

  {
    TIniFile ini(path);
    // Only a file left untouched because it did not decode may lack the value.
    if (ini.ReadInteger("Form", "X", ~value) != value && first != input) abort();
    ini.UpdateFile();
  }
  ExpectOnlyTheSettingsFile();
  if (ReadFile() != first) abort();
  return 0;
}
