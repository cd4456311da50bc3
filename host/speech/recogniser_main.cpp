// brevanta-recogniser ACOUSTIC_MODEL LANGUAGE_MODEL DICTIONARY
//
// One speech recogniser in a process of its own, because recognisers of the library
// corrupt each other within one process. The host starts several to recognise the
// utterances of a take side by side; each reads utterances on its standard input and
// answers their words on its standard output (both one socket), until the input ends.
#include <csignal>
#include <cstdio>
#include <exception>

#include <sys/prctl.h>
#include <unistd.h>

#include "host/linux/sphinx_decoder.h"
#include "host/speech/recogniser_protocol.h"

int main(int argc, char** argv) {
  // Ends with the host even while it is recognising; should the host be gone before
  // this, the input is already closed and the first read ends the loop.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc != 4) {
    std::fputs("usage: brevanta-recogniser ACOUSTIC_MODEL LANGUAGE_MODEL DICTIONARY\n", stderr);
    return 2;
  }
  try {
    host::sphinx::Decoder decoder = host::sphinx::Decoder::open({argv[1], argv[2], argv[3]});
    while (auto samples = host::recogniser::receiveUtterance(STDIN_FILENO)) {
      host::recogniser::sendWords(STDOUT_FILENO, decoder.recognise(*samples));
    }
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "brevanta-recogniser: %s\n", failure.what());
    return 1;
  }
}
