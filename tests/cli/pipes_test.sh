#!/usr/bin/env bash
# The real quenlor binary as a pipeline stage: standard input and output give
# the same bytes as files, and the exit statuses are what scripts rely on.
# Usage: pipes_test.sh SEED_DIR COMMAND... (COMMAND runs quenlor, maybe under Wine)
set -uo pipefail
seeds=$1; shift
work=$(mktemp -d)
trap 'mountpoint -q "$work/full" 2>/dev/null && umount "$work/full"; rm -rf "$work"' EXIT
passed=0 failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

for seed in "$seeds"/*.y4m; do
  name=$(basename "$seed")
  "$@" --quiet --hue 12 --fine 5 "$seed" "$work/file-$name"
  "$@" --quiet --hue 12 --fine 5 - - <"$seed" >"$work/pipe-$name"
  check "$name through pipes equals files" "cmp -s '$work/file-$name' '$work/pipe-$name'"
  check "$name is corrected" "! cmp -s '$seed' '$work/file-$name' || [ '$name' = mono.y4m ]"
done

head -c 6 /dev/zero >"$work/one.yc"
"$@" --quiet --raw-yc 1x1 - - <"$work/one.yc" >"$work/one-out.yc"
check "raw YC through pipes" "cmp -s '$work/one.yc' '$work/one-out.yc'"

"$@" --quiet --hue 500 a b 2>/dev/null; status=$?
check "usage error exits 2" "[ $status -eq 2 ]"
printf 'not a stream\n' | "$@" --quiet - "$work/out" 2>/dev/null; status=$?
check "bad data exits 1" "[ $status -eq 1 ] && [ ! -e '$work/out' ]"
printf 'YUV4MPEG2 W2 H2\n' | "$@" --quiet --stream 0 - "$work/out" 2>"$work/err.txt"; status=$?
check "a media file's option on standard input: refused naming it" \
  "[ $status -eq 1 ] && grep -qF -- '--stream are for media files; standard input is not one' '$work/err.txt' && [ ! -e '$work/out' ]"
# Replacing the input by its own name: on Windows too, where the target
# must be closed and replaced in one step.
seed=$(ls "$seeds"/*.y4m | head -n 1)
cp "$seed" "$work/in-place.y4m"
"$@" --quiet --hue 12 --fine 5 "$work/in-place.y4m" "$work/in-place.y4m"; status=$?
check "the input replaced by its own name" \
  "[ $status -eq 0 ] && cmp -s '$work/in-place.y4m' '$work/file-$(basename "$seed")' && ! ls -A '$work' | grep -q '^\.quenlor-'"
version=$("$@" --version | tr -d '\r')
check "--version" "[ '$version' = 'quenlor $QUENLOR_VERSION' ]"

# What follows needs the POSIX build: real signals, ptys, limits and users.
if [[ $1 == *wine* ]]; then
  echo "$passed passed, $failed failed (the POSIX cases skipped under Wine)"
  [ "$failed" -eq 0 ]
  exit
fi
chmod 755 "$work"
# Under qemu (the ARM64 build) the emulator keeps the real-time and fault
# signals for itself, and needs address space and threads of its own.
emulated=0
[[ $1 == *qemu* ]] && emulated=1
# W x H 4:4:4 8-bit, FRAMES frames of noise.
make_stream() {
  printf 'YUV4MPEG2 W%d H%d C444\n' "$1" "$2"
  for _ in $(seq "$3"); do printf 'FRAME\n'; head -c $(($1 * $2 * 3)) /dev/urandom; done
}
make_stream 256 256 20 >"$work/big.y4m"

# Signals that dump core by default would leave cores behind.
ulimit -c 0

# An open descriptor's name is written through, never replaced: the bytes go
# down the pipe, and `>>` keeps what the file held.
seed=$(ls "$seeds"/*.y4m | head -n 1)
"$@" --quiet "$seed" "$work/expected.y4m"
"$@" --quiet "$seed" /dev/stdout | cmp -s - "$work/expected.y4m"; statuses="${PIPESTATUS[*]}"
check "/dev/stdout into a pipe" "[ '$statuses' = '0 0' ]"
"$@" --quiet "$seed" >(cat >"$work/substituted.y4m"); status=$?
wait $!
check "process substitution" "[ $status -eq 0 ] && cmp -s '$work/expected.y4m' '$work/substituted.y4m'"
printf 'earlier\n' >"$work/appended"
"$@" --quiet "$seed" /dev/stdout >>"$work/appended"; status=$?
check "/dev/stdout >> file keeps the earlier content" \
  "[ $status -eq 0 ] && cmp -s '$work/appended' <(printf 'earlier\n'; cat '$work/expected.y4m')"
check "no temporary file beside the outputs" "! ls -A '$work' | grep -q '^\.quenlor-'"

# A descriptor's name is the caller's descriptor itself, sharing its offset:
# what the caller writes after the run follows the stream, as with `-`.
mkdir "$work/fd"
cd "$work/fd" || exit 1
"$@" --quiet "$work/big.y4m" expected.y4m
ln -s /dev/stdout to-stdout
ln -s /dev/fd/3 to-fd-3
for output in /dev/stdout /dev/fd/1 /proc/self/fd/1 to-stdout; do
  { "$@" --quiet "$work/big.y4m" "$output"; echo TAIL; } >shared; status=$?
  check "$output shares the caller's offset" \
    "[ $status -eq 0 ] && cmp -s shared <(cat expected.y4m; echo TAIL)"
done
{ "$@" --quiet "$work/big.y4m" to-fd-3; echo TAIL >&3; } 3>shared; status=$?
check "a link to a descriptor the caller opened" "[ $status -eq 0 ] && cmp -s shared <(cat expected.y4m; echo TAIL)"
# In a PID namespace that sees its parent's /proc, /proc/self is this
# process by the parent's number, not by getpid().
if unshare --pid --fork true 2>/dev/null; then
  { unshare --pid --fork "$@" --quiet "$work/big.y4m" /proc/self/fd/1; echo TAIL; } >shared; status=$?
  check "/proc/self/fd/1 in a PID namespace shares the caller's offset" \
    "[ $status -eq 0 ] && cmp -s shared <(cat expected.y4m; echo TAIL)"
else
  echo "skipped: /proc/self in a PID namespace (unshare --pid is not allowed here)"
fi
# Without standard output its number is free: the input would take it.
"$@" --quiet "$work/big.y4m" - >&- 2>closed.err; status=$?
check "no standard output: refused with the reason" \
  "[ $status -eq 1 ] && [ \"\$(cat closed.err)\" = \"quenlor: cannot write standard output: Bad file descriptor\" ]"

# A descriptor the caller did not have open is refused before anything is
# read or written: its number would be the command's own input.
cp "$work/big.y4m" in.y4m
for output in /dev/fd/3 /proc/self/fd/3 to-fd-3; do
  "$@" --quiet in.y4m "$output" 3>&- 2>refused.err; status=$?
  check "$output, not open: refused with the reason" \
    "[ $status -eq 1 ] && [ \"\$(cat refused.err)\" = \"quenlor: cannot open output '$output': descriptor 3 is not open\" ]"
  check "$output, not open: the input is left as it was" "cmp -s in.y4m '$work/big.y4m'"
done
printf old >read-only
"$@" --quiet in.y4m /dev/fd/3 3<read-only 2>refused.err; status=$?
check "a descriptor open for reading only is refused" \
  "[ $status -eq 1 ] && [ \"\$(cat refused.err)\" = \"quenlor: cannot open output '/dev/fd/3': descriptor 3 is open for reading only\" ] &&
   [ \"\$(cat read-only)\" = old ]"

# Written in place onto the input's own file: refused before a byte is read
# or written, naming both. Replacing the input by name still works.
same_file_cases=(
  "in.y4m /dev/stdout >>in.y4m|input 'in.y4m' is the output '/dev/stdout'"
  "in.y4m - >>in.y4m|input 'in.y4m' is the standard output"
  "in.y4m /dev/stdin <in.y4m|input 'in.y4m' is the output '/dev/stdin'"
  "- /dev/fd/0 <in.y4m|standard input is the output '/dev/fd/0'"
  "in.y4m /proc/self/fd/4 4<>in.y4m|input 'in.y4m' is the output '/proc/self/fd/4'"
  "- to-stdout <in.y4m 1<>in.y4m|standard input is the output 'to-stdout'"
)
for case in "${same_file_cases[@]}"; do
  command_line=${case%%|*} message=${case#*|}
  cp "$work/big.y4m" in.y4m
  eval "\"\$@\" --quiet $command_line" 2>same.err; status=$?
  check "$command_line: refused as the same file" \
    "[ $status -eq 1 ] && [ \"\$(cat same.err)\" = \"quenlor: $message\" ]"
  check "$command_line: the input is left as it was" "cmp -s in.y4m '$work/big.y4m'"
done
# A second node of the input's block device is the same bytes.
if [ "$(id -u)" -eq 0 ] && cp "$work/big.y4m" device.img && truncate -s 4M device.img &&
   loop=$(losetup -f --show device.img 2>/dev/null); then
  mknod second-node b $(stat -c '%Hr %Lr' "$loop")
  "$@" --quiet --hue 12 "$loop" second-node 2>same.err; status=$?
  losetup -d "$loop"
  check "a second node of the input's block device: refused as the same file" \
    "[ $status -eq 1 ] && [ \"\$(cat same.err)\" = \"quenlor: input '$loop' is the output 'second-node'\" ]"
  check "a second node of the input's block device: the device is left as it was" \
    "cmp -s device.img <(cat '$work/big.y4m'; head -c \$((4194304 - \$(stat -c %s '$work/big.y4m'))) /dev/zero)"
  rm -f second-node device.img
else
  echo "skipped: a second node of a block device (needs root and a loop device)"
fi
cp "$work/big.y4m" in.y4m
"$@" --quiet in.y4m in.y4m; status=$?
check "the input replaced by its own name" "[ $status -eq 0 ] && cmp -s in.y4m expected.y4m && [ \"\$(ls -A | grep -c '^\\.quenlor-')\" = 0 ]"
cd "$work" || exit 1

# Data errors name their source as system errors do.
printf 'YUV4MPEG2 W2 H2 C555\n' | "$@" --quiet - "$work/out" 2>"$work/data.err"
check "a data error names standard input" \
  "[ \"\$(cat '$work/data.err')\" = \"quenlor: standard input stream header has an unsupported colour space 'C555'\" ]"

# A run killed while it reads a slow pipe removes its temporary file and ends
# by the same signal: every signal whose default ends the process. env resets
# the dispositions a background job inherits.
mkdir "$work/signals"
signals="INT TERM HUP QUIT PIPE XFSZ XCPU ALRM USR1 USR2 VTALRM PROF IO PWR STKFLT"
# The sanitizers keep handlers of their own for faults, and end the run their way.
if [ "${QUENLOR_SANITIZED:-0}" = 1 ]; then
  echo "skipped: fault signals (the sanitizers handle them)"
  signals="$signals RTMIN RTMAX"
elif [ $emulated = 1 ]; then
  echo "skipped: real-time and fault signals (qemu handles them)"
else
  signals="$signals RTMIN RTMAX ABRT SEGV BUS FPE ILL SYS"
fi
for sig in $signals; do
  fifo="$work/signals/in.fifo"
  mkfifo "$fifo"
  env --default-signal "$@" --quiet "$fifo" "$work/signals/out.y4m" 2>/dev/null &
  pid=$!
  exec 3>"$fifo"
  printf 'YUV4MPEG2 W2 H2\nFRAME\n\x80\x80\x80\x80\x80\x80' >&3
  for _ in $(seq 200); do [ "$(ls -A "$work/signals" | wc -l)" -gt 1 ] && break; sleep 0.02; done
  kill -s "$sig" "$pid"
  wait "$pid" 2>/dev/null; status=$?
  exec 3>&-
  check "SIG$sig ends the run by SIG$sig" "[ $status -eq $((128 + $(kill -l "$sig"))) ]"
  check "SIG$sig leaves no temporary file" "[ \"\$(ls -A '$work/signals')\" = in.fifo ]"
  rm -f "$fifo"
done

# A file size limit ends the run by SIGXFSZ, its temporary file gone; with
# SIGXFSZ ignored, the write fails and says why.
mkdir "$work/limited" "$work/limited-ignored"
{ (ulimit -f 100; exec env --default-signal=XFSZ "$@" --quiet "$work/big.y4m" "$work/limited/out.y4m"); } 2>/dev/null
status=$?
check "file size limit: ended by SIGXFSZ, nothing left" "[ $status -eq $((128 + $(kill -l XFSZ))) ] && [ -z \"\$(ls -A '$work/limited')\" ]"
(ulimit -f 100; trap '' XFSZ; "$@" --quiet "$work/big.y4m" "$work/limited-ignored/out.y4m" 2>"$work/limited.err"); status=$?
check "file size limit with SIGXFSZ ignored: a write error, nothing left" \
  "[ $status -eq 1 ] && grep -q \"^quenlor: cannot write output '$work/limited-ignored/out.y4m' at frame [0-9]*: File too large\" '$work/limited.err' &&
   [ -z \"\$(ls -A '$work/limited-ignored')\" ]"

# A rename refused at the end (the target became a folder meanwhile) says so,
# and takes the temporary file away.
mkdir "$work/rename"
mkfifo "$work/rename/in.fifo"
"$@" --quiet "$work/rename/in.fifo" "$work/rename/out.y4m" 2>"$work/rename.err" &
pid=$!
exec 3>"$work/rename/in.fifo"
printf 'YUV4MPEG2 W2 H2\nFRAME\n\x80\x80\x80\x80\x80\x80' >&3
for _ in $(seq 200); do [ "$(ls -A "$work/rename" | wc -l)" -gt 1 ] && break; sleep 0.02; done
mkdir "$work/rename/out.y4m" && touch "$work/rename/out.y4m/kept"
exec 3>&-
wait "$pid"; status=$?
check "refused rename: the output, the end and the reason" \
  "[ $status -eq 1 ] && [ \"\$(cat '$work/rename.err')\" = \"quenlor: cannot write output '$work/rename/out.y4m' at the end: Is a directory\" ]"
check "refused rename: nothing left but the folder" \
  "[ \"\$(ls -A '$work/rename' | tr '\n' ' ')\" = 'in.fifo out.y4m ' ] && [ -e '$work/rename/out.y4m/kept' ]"

# A broken pipe with SIGPIPE ignored is a write error like any other.
(trap '' PIPE; "$@" --quiet "$work/big.y4m" - 2>"$work/pipe.err" | head -c 1 >/dev/null; exit "${PIPESTATUS[0]}"); status=$?
check "broken pipe: status 1, the stream, the frame and the reason" \
  "[ $status -eq 1 ] && grep -q '^quenlor: cannot write standard output at frame [0-9]*: Broken pipe' '$work/pipe.err'"

# A file on a full filesystem: the path, the frame, the reason, and nothing left.
mkdir "$work/full"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=256k quenlor-full "$work/full" 2>/dev/null; then
  "$@" --quiet "$work/big.y4m" "$work/full/out.y4m" 2>"$work/full.err"; status=$?
  check "full filesystem: status 1, the path, the frame and the reason" \
    "[ $status -eq 1 ] && grep -q \"^quenlor: cannot write output '$work/full/out.y4m' at frame [0-9]*: No space left on device\" '$work/full.err'"
  check "full filesystem: no temporary file left" "[ -z \"\$(ls -A '$work/full')\" ]"
  umount "$work/full"
else
  echo "skipped: a file on a full filesystem (needs root to mount a small tmpfs)"
fi

# A header alone costs no frame's memory (a frame of it would take 400 MB).
printf 'YUV4MPEG2 W8192 H8192 C444p16\n' >"$work/header-only.y4m"
if [ "${QUENLOR_SANITIZED:-0}" = 1 ]; then
  echo "skipped: memory before the first frame (the sanitizers reserve address space of their own)"
else
  (ulimit -v 300000; "$@" --quiet "$work/header-only.y4m" "$work/header-only-out.y4m")
  check "a header alone takes no frame buffers" "cmp -s '$work/header-only.y4m' '$work/header-only-out.y4m'"
fi

# Without --threads, the threads follow the CPUs the process may use: under
# taskset -c 0-1, two (the caller and one helper) beside the writer's, once
# the first frame has come.
if command -v taskset >/dev/null && [ "$(nproc)" -ge 2 ] && [ "${QUENLOR_SANITIZED:-0}" = 0 ] && [ $emulated = 0 ]; then
  mkdir "$work/affinity"
  fifo="$work/affinity/in.fifo"
  mkfifo "$fifo"
  taskset -c 0,1 "$@" --quiet "$fifo" "$work/affinity/out.y4m" &
  pid=$!
  exec 3>"$fifo"
  printf 'YUV4MPEG2 W512 H512 C444\nFRAME\n' >&3
  head -c $((512 * 512 * 3)) /dev/zero >&3
  threads=0
  for _ in $(seq 200); do
    threads=$(ls "/proc/$pid/task" 2>/dev/null | wc -l)
    [ "$threads" -ge 3 ] && break
    sleep 0.02
  done
  sleep 0.2
  threads=$(ls "/proc/$pid/task" 2>/dev/null | wc -l)
  exec 3>&-
  wait "$pid"
  check "taskset -c 0,1: 2 working threads and the writer's (saw $threads)" "[ $threads -eq 3 ]"
else
  echo "skipped: the threads under taskset (no taskset, one CPU, the sanitizers or qemu)"
fi

# Fewer threads than asked, where the system will not make more: the same
# bytes, and nothing left beside them.
mkdir "$work/threads"
"$@" --quiet --threads 1 "$work/big.y4m" "$work/threads-expected.y4m"
if [ "${QUENLOR_SANITIZED:-0}" = 1 ] || [ $emulated = 1 ]; then
  echo "skipped: threads refused by the address-space limit (the sanitizers or qemu reserve address space of their own)"
else
  (ulimit -v 1000000; "$@" --quiet --threads 256 "$work/big.y4m" "$work/threads/out.y4m"); status=$?
  check "threads refused: the run goes on with fewer" \
    "[ $status -eq 0 ] && cmp -s '$work/threads-expected.y4m' '$work/threads/out.y4m' && [ \"\$(ls -A '$work/threads')\" = out.y4m ]"
fi

# On a terminal, a message after the progress line starts a line of its own.
# script runs its command with $SHELL, which may be a shell whose printf knows
# no \x escapes, so the pipeline is handed to bash by name; and a machine may
# have no pseudo-terminal to give at all.
if command -v script >/dev/null &&
   [ "$(SHELL=$BASH script -qec 'test -t 2 && echo terminal' /dev/null </dev/null 2>/dev/null | tr -d '\r')" = terminal ]; then
  printf '%s\n' '#!/usr/bin/env bash' \
    "frame() { printf 'FRAME\\n\\x80\\x80\\x80\\x80\\x80\\x80'; }" \
    "printf 'YUV4MPEG2 W2 H2\\n'" \
    'for _ in 1 2 3 4 5 6; do frame; sleep 0.3; done' \
    "printf 'FRAME\\n\\x80'" >"$work/slow-feed.sh"
  command_line=$(printf '%q ' "$@")
  SHELL=$BASH script -qec "bash '$work/slow-feed.sh' | $command_line - '$work/progress-out.y4m'" /dev/null </dev/null |
    tr '\r' '\n' >"$work/terminal.txt"
  check "progress was drawn" "grep -q 'frames, .* fps' '$work/terminal.txt'"
  check "the error is on a line of its own" "grep -q '^quenlor: standard input frame 7 is truncated' '$work/terminal.txt'"
  # Binary video is not poured into a terminal: one line, status 1.
  SHELL=$BASH script -qec "$command_line --quiet '$work/big.y4m' -" /dev/null </dev/null >"$work/to-terminal.txt"; status=$?
  check "standard output on a terminal: refused in one line" \
    "[ $status -eq 1 ] && [ \"\$(tr -d '\r' <'$work/to-terminal.txt')\" = \"quenlor: not writing binary video to a terminal (standard output); give a file, or a pipe to the next program\" ]"
  [ "$failed" -eq 0 ] || { echo "what the terminal showed:"; cat -v "$work/terminal.txt"; }
else
  echo "skipped: the progress line (no script command, or no pseudo-terminal to give it)"
fi

# Replacing files as a user other than root: refused where opening the file
# for writing would be refused, and the file left as it was.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null &&
   setpriv --reuid=65534 --regid=65534 --clear-groups "$@" --version >/dev/null 2>&1; then
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
  shared="$work/shared"
  mkdir -m 0777 "$shared"
  printf 'YUV4MPEG2 W2 H2\nFRAME\n\x80\x80\x80\x80\x80\x80' >"$shared/in.y4m"
  printf old >"$shared/read-only"; chown 65534:65534 "$shared/read-only"; chmod 0444 "$shared/read-only"
  printf old >"$shared/roots"; chmod 0644 "$shared/roots"
  for target in read-only roots; do
    as_nobody "$@" --quiet "$shared/in.y4m" "$shared/$target" 2>"$work/refused.err"; status=$?
    check "$target: refused with the reason" "[ $status -eq 1 ] && grep -q \"output '$shared/$target': Permission denied\" '$work/refused.err'"
    check "$target: left as it was" "[ \"\$(cat '$shared/$target')\" = old ]"
  done
  printf old >"$shared/own"; chown 65534:65534 "$shared/own"; chmod 0600 "$shared/own"
  as_nobody "$@" --quiet "$shared/in.y4m" "$shared/own"
  check "a user's own file is replaced and keeps its mode and owner" \
    "cmp -s '$shared/in.y4m' '$shared/own' && [ \"\$(stat -c '%a %u' '$shared/own')\" = '600 65534' ]"
  check "no temporary file left" "[ \"\$(ls -A '$shared' | sort | tr '\n' ' ')\" = 'in.y4m own read-only roots ' ]"
  # No thread at all beyond the first (a user at the process limit): the
  # slices and the writing are done by the one thread there is.
  if [ "${QUENLOR_SANITIZED:-0}" = 1 ] || [ $emulated = 1 ]; then
    echo "skipped: a run with no thread to spare (the leak checker or qemu needs a thread of its own)"
  else
    cp "$work/big.y4m" "$shared/big.y4m"
    printf old >"$shared/own"
    as_nobody bash -c 'ulimit -u 1; exec "$@"' - "$@" --quiet --threads 8 "$shared/big.y4m" "$shared/own"; status=$?
    check "no thread to spare: the same bytes, nothing left beside them" \
      "[ $status -eq 0 ] && cmp -s '$work/threads-expected.y4m' '$shared/own' &&
       [ \"\$(ls -A '$shared' | sort | tr '\n' ' ')\" = 'big.y4m in.y4m own read-only roots ' ]"
  fi
else
  echo "skipped: replacing files as another user (needs root, setpriv and a build that user can run)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
