#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// FFmpeg return codes turned into exceptions right at the call.
namespace host::ff {

// A failed FFmpeg call; what() is "<operation>: <av_strerror text>", a NUL in it (of a
// path, say) written as \u0000.
class Error : public std::runtime_error {
 public:
  Error(std::string_view operation, int code);
  // A failure that has no FFmpeg code (a missing stream, a refused allocation).
  explicit Error(const std::string& text);

  // The FFmpeg code, or 0 for failures made from a text.
  int code() const { return code_; }
  // The disk, or the user's quota on it, is full.
  bool outOfRoom() const;

 private:
  int code_ = 0;
};

// Lets FFmpeg's own log write only errors to standard error (its default also prints
// encoder statistics and notes). Process-wide; call once at start-up.
void logErrorsOnly();

// av_strerror's text for `code`.
std::string errorText(int code);

// Returns `code` when it is not negative; otherwise throws Error(operation, code).
int check(int code, std::string_view operation);

// Throws Error(text) when `pointer` is null, else returns it (for allocators).
template <typename T>
T* checkAllocated(T* pointer, std::string_view what) {
  if (pointer == nullptr) throw Error("Out of memory allocating " + std::string(what));
  return pointer;
}

}  // namespace host::ff
