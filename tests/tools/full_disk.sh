# glandiax-map PROGRAM run in each mode with standard output on /dev/full: each must end
# with exit status 2 and say why on standard error.
program=$1
for mode in "" --paths --check --review; do
  err=$("$program" $mode 2>&1 >/dev/full)
  status=$?
  if [ "$status" -ne 2 ]; then
    echo "glandiax-map $mode > /dev/full: exit status $status, not 2"
    exit 1
  fi
  case $err in
    *"cannot write standard output: No space left on device"*) ;;
    *) echo "glandiax-map $mode > /dev/full: no reason given: '$err'"; exit 1 ;;
  esac
done
