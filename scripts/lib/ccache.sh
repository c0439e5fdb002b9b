# Sourced by the build scripts: compile through ccache when it is there, with
# paths taken relative to the checkout, so that a fresh clone, another
# worktree or the next CI run reuse what an earlier build compiled.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
  export CCACHE_NOHASHDIR=1
fi
