#!/usr/bin/env bash
# Runs independent stages at the same time, each into a log of its own, and prints a stage's log
# whole when it fails. Ends with each stage's time; fails when any stage failed.
#   run-stages.sh LOG_DIR NAME=COMMAND...
# COMMAND runs under bash from the current folder.
set -uo pipefail
logs="${1:?run-stages.sh needs a log folder}"
shift
mkdir -p "$logs"

names=()
declare -A command_of pid_of status_of seconds_of verdict_of
for stage in "$@"; do
  name="${stage%%=*}"
  names+=("$name")
  command_of[$name]="${stage#*=}"
done

# A stage's exit status and time go to NAME.status, written once it ends.
run_stage() {
  local name="$1" start end status
  start=$(date +%s%N)
  bash -c "${command_of[$name]}" >"$logs/$name.log" 2>&1 </dev/null
  status=$?
  end=$(date +%s%N)
  echo "$status $(( (end - start) / 1000000 ))" >"$logs/$name.status"
}

# Each stage in a process group of its own, so that an interrupted run ends them all.
stop_all() {
  for name in "${names[@]}"; do kill -TERM -- "-${pid_of[$name]}" 2>/dev/null; done
  exit 130
}
trap stop_all INT TERM

started=$(date +%s%N)
for name in "${names[@]}"; do
  rm -f "$logs/$name.status"
  set -m
  run_stage "$name" &
  pid_of[$name]=$!
  set +m
  echo "run-stages: $name started (log: $logs/$name.log)"
done

# Each stage is named as it ends; the failed ones' logs follow once all have ended.
declare -A name_of
for name in "${names[@]}"; do name_of[${pid_of[$name]}]=$name; done
for _ in "${names[@]}"; do
  wait -n -p ended
  name="${name_of[$ended]}"
  read -r status millis <"$logs/$name.status" 2>/dev/null || { status=255; millis=0; }
  status_of[$name]=$status
  seconds_of[$name]=$(printf '%d.%d' $((millis / 1000)) $((millis % 1000 / 100)))
  verdict_of[$name]=passed
  [ "$status" -eq 0 ] || verdict_of[$name]="FAILED (status $status)"
  echo "run-stages: $name ${verdict_of[$name]} after ${seconds_of[$name]} s"
done
failed=0
for name in "${names[@]}"; do
  if [ "${status_of[$name]}" -ne 0 ]; then
    failed=1
    echo
    echo "======== run-stages: the log of $name, which FAILED ($logs/$name.log):"
    cat "$logs/$name.log"
    echo "======== end of the log of $name"
  fi
done

total=$(( ($(date +%s%N) - started) / 1000000 ))
echo
echo "run-stages: time of each stage, side by side:"
for name in "${names[@]}"; do
  printf '  %-20s %7s s  %s\n' "$name" "${seconds_of[$name]}" "${verdict_of[$name]}"
done
printf '  %-20s %7s s\n' "all, wall clock" "$((total / 1000)).$((total % 1000 / 100))"
exit "$failed"
