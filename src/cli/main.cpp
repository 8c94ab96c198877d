// flowtilec: the headless front end on the core.
#include <cstdio>
#include <cstring>
#include <string>

static int usage() {
    std::fprintf(stderr,
                 "usage: flowtilec list FILE.Fwt [--ini INI] [--lang en|ja]\n");
    return 2;
}

int main(int argc, char** /*argv*/) {
    if (argc < 2) return usage();
    return usage();
}
