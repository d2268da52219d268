;; Adds two cards joined by a connector and says so.
(component
  (import "tarn-editor:plugin/host@0.1.0" (instance $host
    (export "log" (func (param "message" string)))
    (export "fetch-text" (func (param "url" string) (result (result string (error string)))))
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

  (core module $main
    (import "libc" "memory" (memory 1))
    (import "libc" "realloc" (func $realloc (param i32 i32 i32 i32) (result i32)))
    (import "host" "log" (func $log (param i32 i32)))
    (import "host" "fetch-text" (func $fetch (param i32 i32 i32)))

    ;;@include ../../../components/lib.wat
    (data (i32.const 1024) "[{\22AddNodes\22:[{\22id\22:\22w1\22,\22type\22:\22text\22,\22x\22:10,\22y\22:20,\22width\22:100,\22height\22:50,\22text\22:\22from wasm\22},{\22id\22:\22w2\22,\22type\22:\22text\22,\22x\22:200,\22y\22:20,\22width\22:100,\22height\22:50}]},{\22AddEdges\22:[{\22id\22:\22v1\22,\22fromNode\22:\22w1\22,\22toNode\22:\22w2\22}]},{\22Notify\22:\22wasm added\22}]")
    ;; run(input, context): (input pointer, input length, context pointer,
    ;; context length) -> address of the result
    (func (export "run") (param $in i32) (param $in_len i32) (param $ctx i32) (param $ctx_len i32) (result i32)
      (call $answer (i32.const 0) (i32.const 1024) (i32.const 1269)))
  )
  (core instance $main (instantiate $main
    (with "libc" (instance $libc))
    (with "host" (instance (export "log" (func $log_low)) (export "fetch-text" (func $fetch_low))))

  ))
  (func (export "run") (param "input" string) (param "context" string) (result (result string (error string)))
    (canon lift (core func $main "run") (memory (core memory $libc "memory")) (realloc (core func $libc "realloc"))))
)
