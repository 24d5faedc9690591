# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# The step runner of .ci/run (sourced, not run). `step NAME NEEDS COMMAND...` declares a step:
# COMMAND runs once every step named in NEEDS (comma-separated; "" for none) has passed, side by
# side with every other step that may run. `run_steps` runs them all: each step's output goes to
# CI_LOGS/NAME.log (build/ci by default) and is shown whole when the step ends, so the outputs of
# steps running at once never mix. A step that fails fails the run and the steps that need it are
# skipped; the others still run. At the end a table of each step's start and wall time, and the
# steps that failed.

ci_logs=${CI_LOGS:-build/ci}
ci_steps=()
declare -A ci_needs=() ci_command=() ci_state=() ci_start=() ci_end=() ci_status=() ci_pid_step=()

step() {
  local name=$1 needs=$2
  shift 2
  [[ -z ${ci_state[$name]+set} ]] || {
    echo "ci: step $name is declared twice" >&2
    exit 2
  }
  ci_steps+=("$name")
  ci_needs[$name]=${needs//,/ }
  ci_command[$name]=$(printf '%q ' "$@")
  ci_state[$name]=pending
}

# Microseconds since the epoch (EPOCHREALTIME without its decimal separator, whatever the locale).
ci_now() { echo "${EPOCHREALTIME//[!0-9]/}"; }
# Seconds with one decimal from a span in microseconds.
ci_seconds() { printf '%d.%d' $(($1 / 1000000)) $(($1 % 1000000 / 100000)); }

ci_launch() {
  local name=$1
  ci_start[$name]=$(ci_now)
  echo "ci: $(ci_seconds $((ci_start[$name] - ci_t0))) s: $name starts: ${ci_command[$name]}"
  # Job control gives each step a process group of its own, which ci_stop ends whole.
  (eval "${ci_command[$name]}") </dev/null >"$ci_logs/$name.log" 2>&1 &
  ci_pid_step[$!]=$name
  ci_state[$name]=running
}

# Starts every pending step whose needs have passed; skips those whose needs failed.
ci_start_ready() {
  local changed=1 name need ready
  while ((changed)); do
    changed=0
    for name in "${ci_steps[@]}"; do
      [[ ${ci_state[$name]} == pending ]] || continue
      ready=1
      for need in ${ci_needs[$name]}; do
        case ${ci_state[$need]} in
          passed) ;;
          failed | skipped)
            ci_state[$name]=skipped
            changed=1
            ready=0
            break
            ;;
          *) ready=0 ;;
        esac
      done
      if ((ready)) && [[ ${ci_state[$name]} == pending ]]; then ci_launch "$name"; fi
    done
  done
}

ci_stop() {
  local pid
  for pid in "${!ci_pid_step[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
}

ci_report() {
  local name took start failed=()
  echo
  echo "ci: steps ($(uptime | sed 's/.*load/load/'))"
  printf '  %-14s %8s %8s  %s\n' step start wall result
  for name in "${ci_steps[@]}"; do
    start='' took=''
    if [[ -n ${ci_end[$name]:-} ]]; then
      start=$(ci_seconds $((ci_start[$name] - ci_t0)))
      took=$(ci_seconds $((ci_end[$name] - ci_start[$name])))
    fi
    printf '  %-14s %8s %8s  %s\n' "$name" "$start" "$took" "${ci_state[$name]}"
    [[ ${ci_state[$name]} == passed ]] || failed+=("$name")
  done
  printf '  %-14s %8s %8s\n' total "" "$(ci_seconds $(($(ci_now) - ci_t0)))"
  for name in "${failed[@]}"; do
    case ${ci_state[$name]} in
      failed) echo "ci: FAILED: $name (exit status ${ci_status[$name]}; its log: $ci_logs/$name.log)" ;;
      skipped) echo "ci: skipped: $name (it needs ${ci_needs[$name]// /, })" ;;
      *) echo "ci: never started: $name (it needs ${ci_needs[$name]// /, })" ;;
    esac
  done
  ((${#failed[@]} == 0))
}

run_steps() {
  local name need pid status
  for name in "${ci_steps[@]}"; do
    for need in ${ci_needs[$name]}; do
      [[ -n ${ci_state[$need]+set} ]] || {
        echo "ci: step $name needs $need, which is no step" >&2
        exit 2
      }
    done
  done
  mkdir -p "$ci_logs"
  ci_t0=$(ci_now)
  set -m
  trap 'ci_stop; exit 130' INT
  trap 'ci_stop; exit 143' TERM
  ci_start_ready
  while ((${#ci_pid_step[@]} > 0)); do
    status=0
    wait -n -p pid || status=$?
    name=${ci_pid_step[$pid]}
    unset "ci_pid_step[$pid]"
    ci_end[$name]=$(ci_now)
    ci_status[$name]=$status
    local result=passed
    ((status == 0)) || result=failed
    ci_state[$name]=$result
    echo
    echo "==== $name: $result after $(ci_seconds $((ci_end[$name] - ci_start[$name]))) s (exit status $status) ===="
    cat "$ci_logs/$name.log"
    echo "==== end of $name ===="
    ci_start_ready
  done
  set +m
  ci_report
}
