// wqcsc: with no arguments, runs the demo on the built-in test image.
#include <cstdio>

#include "demo.h"

int main(int argc, char **argv) {
    if (argc == 1) return run_demo("wqcsc-demo");
    std::fprintf(stderr, "usage: %s   (runs the demo, writing wqcsc-demo/)\n", argv[0]);
    return 2;
}
