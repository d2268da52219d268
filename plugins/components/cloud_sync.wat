;; Cloud sync notice (WebDAV / S3).
(component
  (import "tarn-editor:plugin/host@0.1.0" (instance $host
    (export "log" (func (param "message" string)))
    (export "fetch-text" (func (param "url" string) (result (result string (error string)))))
  ))
  (import "wasi:clocks/wall-clock@0.2.0" (instance $clock
    (type $dt (record (field "seconds" u64) (field "nanoseconds" u32)))
    (export "datetime" (type $dt2 (eq $dt)))
    (export "now" (func (result $dt2)))
  ))
  ;; Memory and a bump allocator the canonical ABI calls for strings.
  (core module $libc
    (memory (export "memory") 2)
    (global $bump (mut i32) (i32.const 65536))
    (func (export "realloc") (param $old i32) (param $old_size i32) (param $align i32) (param $size i32) (result i32)
      (local $at i32) (local $end i32)
      (local.set $at (i32.and (i32.add (global.get $bump) (i32.const 7)) (i32.const -8)))
      (local.set $end (i32.add (local.get $at) (local.get $size)))
      (if (i32.gt_u (local.get $end) (i32.mul (memory.size) (i32.const 65536)))
        (then
          (if (i32.eq (memory.grow (i32.add (i32.shr_u (i32.sub (local.get $end) (i32.mul (memory.size) (i32.const 65536))) (i32.const 16)) (i32.const 1))) (i32.const -1))
            (then unreachable))))
      (global.set $bump (local.get $end))
      (local.get $at)))
  (core instance $libc (instantiate $libc))
  (alias export $host "log" (func $log))
  (alias export $host "fetch-text" (func $fetch))
  (core func $log_low (canon lower (func $log) (memory (core memory $libc "memory"))))
  (core func $fetch_low (canon lower (func $fetch) (memory (core memory $libc "memory")) (realloc (core func $libc "realloc"))))
  (alias export $clock "now" (func $now))
  (core func $now_low (canon lower (func $now) (memory (core memory $libc "memory"))))
  (core module $main
    (import "libc" "memory" (memory 1))
    (import "libc" "realloc" (func $realloc (param i32 i32 i32 i32) (result i32)))
    (import "host" "log" (func $log (param i32 i32)))
    (import "host" "fetch-text" (func $fetch (param i32 i32 i32)))
    (import "clock" "now" (func $now (param i32)))
    ;;@include lib.wat
    (data (i32.const 960) "\22viewport_center\22:[")
    (data (i32.const 1024) "[{\22Notify\22:\22\e2\98\81\ef\b8\8f \e5\a4\96\e9\83\a8\e4\ba\91\e5\ad\98\e5\82\a8\e6\8f\92\e4\bb\b6: \e6\ad\a3\e5\9c\a8\e5\90\8c\e6\ad\a5 Vault \e5\88\b0\e7\9b\ae\e6\a0\87 WebDAV / S3 \e5\ad\98\e5\82\a8\e6\a1\b6...\22}]")
    ;; run(input, context): (input pointer, input length, context pointer,
    ;; context length) -> address of the result
    (func (export "run") (param $in i32) (param $in_len i32) (param $ctx i32) (param $ctx_len i32) (result i32)
      (local $p i32) (local $start i32) (local $s i32) (local $e i32) (local $ms i64)
      (local $cx f64) (local $cy f64) (local $at i32)
      ;; output buffer: room for the input escaped (6 bytes a byte at worst)
      (local.set $start (call $realloc (i32.const 0) (i32.const 0) (i32.const 1)
        (i32.add (i32.mul (local.get $in_len) (i32.const 6)) (i32.const 4096))))
      (local.set $p (local.get $start))
      ;; milliseconds since the epoch, for ids
      (call $now (i32.const 16))
      (local.set $ms (i64.add (i64.mul (i64.load (i32.const 16)) (i64.const 1000))
                              (i64.extend_i32_u (i32.div_u (i32.load (i32.const 24)) (i32.const 1000000)))))
      ;; the viewport centre: the two numbers after "viewport_center":[
      (local.set $at (call $find (local.get $ctx) (local.get $ctx_len) (i32.const 960) (i32.const 19)))
      (if (i32.ge_s (local.get $at) (i32.const 0))
        (then
          (local.set $at (i32.add (i32.add (local.get $ctx) (local.get $at)) (i32.const 19)))
          (local.set $cx (call $parse_number (local.get $at) (i32.add (local.get $ctx) (local.get $ctx_len))))
          (block $comma
            (loop $skip
              (br_if $comma (i32.ge_u (local.get $at) (i32.add (local.get $ctx) (local.get $ctx_len))))
              (br_if $comma (i32.eq (i32.load8_u (local.get $at)) (i32.const 44)))
              (local.set $at (i32.add (local.get $at) (i32.const 1)))
              (br $skip)))
          (local.set $cy (call $parse_number (i32.add (local.get $at) (i32.const 1)) (i32.add (local.get $ctx) (local.get $ctx_len))))))
      ;; the input without surrounding white space
      (local.set $s (local.get $in))
      (local.set $e (i32.add (local.get $in) (local.get $in_len)))
      (block $front
        (loop $trim_front
          (br_if $front (i32.ge_u (local.get $s) (local.get $e)))
          (br_if $front (i32.eqz (call $is_space (i32.load8_u (local.get $s)))))
          (local.set $s (i32.add (local.get $s) (i32.const 1)))
          (br $trim_front)))
      (block $back
        (loop $trim_back
          (br_if $back (i32.ge_u (local.get $s) (local.get $e)))
          (br_if $back (i32.eqz (call $is_space (i32.load8_u (i32.sub (local.get $e) (i32.const 1))))))
          (local.set $e (i32.sub (local.get $e) (i32.const 1)))
          (br $trim_back)))
      (local.set $p (call $copy (local.get $p) (i32.const 1024) (i32.const 98)))
      (call $answer (i32.const 0) (local.get $start) (local.get $p)))
  )
  (core instance $main (instantiate $main
    (with "libc" (instance $libc))
    (with "host" (instance (export "log" (func $log_low)) (export "fetch-text" (func $fetch_low))))
    (with "clock" (instance (export "now" (func $now_low))))
  ))
  (func (export "run") (param "input" string) (param "context" string) (result (result string (error string)))
    (canon lift (core func $main "run") (memory (core memory $libc "memory")) (realloc (core func $libc "realloc"))))
)
