# What the by-hand verification runs share, sourced by each: a fresh native
# build, then one program's output in a file headed by the commit and the CPU.
#   run_verification NAME OUTPUT_FILE COMMAND...   (sets `status`)
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh native
run_verification() {
  local name=$1 out=$2
  shift 2
  mkdir -p "$(dirname "$out")"
  echo "writing $out" >&2
  status=0
  {
    echo "$name: $(git rev-parse --short HEAD) on $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) threads"
    "$@"
  } >"$out" 2>&1 || status=$?
}
