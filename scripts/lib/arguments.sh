# Sourced by the POSIX sh wrappers that tests run through (the Wine runners,
# the TLS servers beside the transport contract): their arguments checked the
# same way, so that a wrong call says at once what is expected.
#   tw_need_arguments NEEDED GIVEN USAGE: with fewer than NEEDED arguments
#   GIVEN, prints "usage: SCRIPT USAGE" and ends the script with code 2.
tw_need_arguments() {
  [ "$2" -ge "$1" ] && return 0
  echo "usage: $0 $3" >&2
  exit 2
}
