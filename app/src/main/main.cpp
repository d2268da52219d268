#include <cstdio>
int main() { std::puts("Starting Ombrix"); }
