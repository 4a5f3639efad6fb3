#!/usr/bin/env bash
# trelvana-batch of the software 80-bit type against the x87 build, end to
# end, per kind of coil: both read the same generated file, alternately, on
# one core; the best CPU time (user + system) of each over the rounds.
# Targets: soft / x87 <= 1.8 in every class, and the soft build at least
# 1.2 million realistic cases per CPU second.
#   bench/soft_batch_classes.sh [x87 trelvana-batch] [soft trelvana-batch] [cases] [rounds]
# Any two builds, e.g. before and after a change: NAMES="before after" names
# the columns and leaves out the soft build's targets.
set -euo pipefail
x87=${1:-build/batch/trelvana-batch}
soft=${2:-build-soft/batch/trelvana-batch}
cases=${3:-300000}
rounds=${4:-5}
read -r name1 name2 <<< "${NAMES:-x87 soft}"
targets=$([ -z "${NAMES:-}" ] && echo 1 || echo 0)
for b in "$x87" "$soft"; do
  [ -x "$b" ] || { echo "no executable $b (build the dev or bench and the soft-extended presets)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One file per class, a fixed seed each. Units as people type them.
gen() {  # class file
  if [ "$1" = edge ]; then  # the build comparison's edge inputs, without its realistic share
    REALISTIC_SHARE=0 "$(dirname "$0")/../scripts/generate_cases.sh" "$cases" 20261216 > "$2"
    return
  fi
  awk -v n="$cases" -v class="$1" 'BEGIN {
    srand(20261216); split("mm cm m", lu, " "); split("nH uH mH H", ru, " ");
    for (i = 0; i < n; i++) {
      t = int(1 + rand() * 3000); if (rand() < 0.25) t = t + 0.5;
      r = ru[1 + int(rand() * 4)];
      if (class == "long") {         # D < l: the long-coil formula
        l = 5 + rand() * 495; d = l * (0.01 + rand() * 0.98);
        printf "%s\t%.4g\tmm\t%.4g\tmm\t%s\n", t, d, l, r;
      } else if (class == "short") { # D > l: the short-coil formula with its logarithm
        d = 5 + rand() * 495; l = d * (0.01 + rand() * 0.98);
        printf "%s\t%.4g\tmm\t%.4g\tmm\t%s\n", t, d, l, r;
      } else if (class == "equal") { # D = l: the fixed coefficient
        d = 0.5 + rand() * 200;
        printf "%s\t%.4g\tcm\t%.4g\tcm\t%s\n", t, d, d, r;
      } else if (class == "exponents") {  # negative signs, exponents in the hundreds (7.3E-212 m)
        e = int(rand() * 500) - 300;       # D and l of about one size: results, few overflows
        ds = rand() < 0.3 ? "-" : ""; ls = rand() < 0.3 ? "-" : "";
        printf "%s\t%s%.4gE%d\tm\t%s%.4gE%d\tm\t%s\n", t, ds, 1 + rand() * 9, e,
               ls, 1 + rand() * 9, e + int(rand() * 5) - 2, r;
      } else if (class == "realistic") {  # as bench/batch_throughput.sh
        t = int(1 + rand() * 300); if (rand() < 0.25) t = t + 0.5;
        d = 3 + rand() * 57; l = 2 + rand() * 198;
        du = lu[1 + int(rand() * 2)]; lun = lu[1 + int(rand() * 2)];
        if (du == "cm") d = d / 10; if (lun == "cm") l = l / 10;
        printf "%s\t%.3g\t%s\t%.3g\t%s\t%s\n", t, d, du, l, lun, r;
      }
    }
  }' > "$2"
}

cpu() {  # CPU seconds of one run of "$@"
  { TIMEFORMAT='%U %S'; time "$@" > /dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

classes=(long short equal exponents realistic edge)
status=0
printf '%-10s %10s %10s %7s %18s\n' class "$name1 s" "$name2 s" ratio "$name2 M cases/CPU s"
for c in "${classes[@]}"; do
  gen "$c" "$work/$c.tsv"
  bx="" bs=""
  for _ in $(seq "$rounds"); do  # alternated: both meet the same load
    bx=$(min "$bx" "$(cpu taskset -c 0 "$x87" --decimal-mark . "$work/$c.tsv")")
    bs=$(min "$bs" "$(cpu taskset -c 0 "$soft" --decimal-mark . "$work/$c.tsv")")
  done
  line=$(awk -v c="$c" -v x="$bx" -v s="$bs" -v n="$cases" 'BEGIN {
    printf "%-10s %10.3f %10.3f %6.2fx %18.2f", c, x, s, s / x, n / s / 1e6 }')
  echo "$line"
  [ "$targets" = 1 ] || continue
  awk -v x="$bx" -v s="$bs" 'BEGIN { exit !(s / x <= 1.8) }' || { echo "  $c: above the 1.8x target"; status=1; }
  if [ "$c" = realistic ]; then
    awk -v s="$bs" -v n="$cases" 'BEGIN { exit !(n / s / 1e6 >= 1.2) }' ||
      { echo "  realistic: below 1.2 million cases per CPU second"; status=1; }
  fi
done
exit $status
