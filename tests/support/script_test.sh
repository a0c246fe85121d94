# The start of the shell tests that run the programs, sourced by each
# (`. "$(dirname "$0")/../support/script_test.sh"`): an unset name is an
# error, LeakSanitizer does not list its suppressions, the test's files go in
# a folder of its own, $work (removed on exit), and a check that fails sets
# fail=1 for the test's exit code.
set -u
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
