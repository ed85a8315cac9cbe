# Sourced by the benchmark scripts, which set root and build first.
# bench_build TARGET...: configures the optimised build folder $build when
# it has no cache yet (the bench preset for build/bench, the same settings
# anywhere else), then builds the targets named.
bench_build() {
  if [[ ! -f $build/CMakeCache.txt ]]; then
    if [[ $build == "$root/build/bench" ]]; then
      (cd "$root" && cmake --preset bench >/dev/null)
    else
      cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVA_BUILD_BENCH=ON \
        -DTOVA_BUILD_TESTS=OFF >/dev/null
    fi
  fi
  cmake --build "$build" --target "$@" >/dev/null
}
