#!/bin/sh
# on_one_processor.sh PROGRAM ARGS...: runs PROGRAM on the first processor
# this process may use, alone.
cpu=$(awk '/^Cpus_allowed_list/ { split($2, a, /[,-]/); print a[1] }' /proc/self/status)
exec taskset -c "${cpu:-0}" "$@"
